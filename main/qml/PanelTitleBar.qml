import QtQuick
import Pedalwick

// The title bar of a panel's box: glyph and title, then the controls the panel offers (nudge keys, segment
// chips, the hold-to-show chip, the ON/OFF chip) and the room the corner control covers.
Rectangle {
    id: bar

    property string glyph
    property string title
    property color tint: Theme.cyan
    property bool hasNudge: false
    property var segments   // {labels, selected}, or undefined
    property var peek       // {held}, or undefined
    property var toggle     // {isOn}, or undefined
    property bool closable: false
    property bool minimizable: false
    property bool removable: false
    property bool customizing: false

    signal nudged(int direction)
    signal segmentSelected(int index)
    signal peekHold(bool held)
    signal toggleClicked()

    implicitHeight: items.implicitHeight + 6
    color: tint

    Row {
        id: items
        anchors { left: parent.left; leftMargin: 7; verticalCenter: parent.verticalCenter }
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: bar.glyph
            textFormat: Text.PlainText
            font: Theme.pixel(9, Font.Black)
            color: Theme.panelDark
        }
        Text {
            objectName: "panelTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, bar.width - 14 - 4 - x - controls.implicitWidth - 4))
            text: bar.title.toUpperCase()
            textFormat: Text.PlainText
            font: Theme.pixel(9, Font.Black, 1.6)
            color: Theme.panelDark
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Row {
        id: controls
        anchors { right: parent.right; rightMargin: 7; verticalCenter: parent.verticalCenter }
        spacing: 4
        PanelChip {
            objectName: "nudgeDown"
            visible: bar.hasNudge
            label: "−"
            onClicked: bar.nudged(-1)
        }
        PanelChip {
            objectName: "nudgeUp"
            visible: bar.hasNudge
            label: "+"
            onClicked: bar.nudged(1)
        }
        Row {
            visible: bar.segments !== undefined && bar.segments !== null
            spacing: 0
            Repeater {
                model: bar.segments ? bar.segments.labels : []
                PanelChip {
                    required property int index
                    required property string modelData
                    objectName: "segment" + index
                    label: modelData
                    lit: bar.segments !== undefined && bar.segments !== null && bar.segments.selected === index
                    onClicked: bar.segmentSelected(index)
                }
            }
        }
        PanelChip {
            objectName: "peekChip"
            visible: bar.peek !== undefined && bar.peek !== null
            readonly property bool held: visible && bar.peek.held === true
            wide: true
            holdable: true
            label: held ? "◉ SHOW" : "○ SHOW"
            lit: held
            help: "Hold to show the time and distance left"
            onHold: function(down) { bar.peekHold(down) }
        }
        PanelChip {
            objectName: "toggleChip"
            visible: bar.toggle !== undefined && bar.toggle !== null
            readonly property bool on: visible && bar.toggle.isOn === true
            wide: true
            label: on ? "◉ ON" : "○ OFF"
            lit: on
            onClicked: bar.toggleClicked()
        }
        Item {
            visible: bar.closable || (bar.minimizable && bar.customizing)
            width: 16
            height: 13
        }
        Item {
            visible: !bar.closable && bar.removable && bar.customizing
            width: 16
            height: 13
        }
    }
}
