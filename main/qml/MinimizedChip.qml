import QtQuick
import QtQuick.Controls
import Pedalwick

// A minimised panel: one slim line in the panel's tint with its glyph, title, live value and unit. A
// restorable chip brings its panel back on a click, shows "▲" and the pointing hand under the pointer and
// carries a "✕" key that removes the panel. While restorable the chip can also be dragged (4 points before a
// drag starts); `dragSpace` is the item whose coordinates the drag reports.
Item {
    id: chip

    property string panelId
    property string glyph
    property color tint: Theme.cyan
    property string title
    property string value
    property string unit
    property bool restorable: false
    property bool removable: true
    property Item dragSpace: null

    readonly property bool hovering: hover.hovered
    readonly property bool dragging: drag.active

    signal restore()
    signal remove()
    signal dragMoved(point location)
    signal dragFinished(point location)

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 10

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.72)
        border.width: 2
        border.color: Theme.withOpacity(chip.tint, chip.hovering && chip.restorable ? 1 : 0.6)
    }
    Row {
        id: row
        x: 8
        y: 5
        spacing: 5
        Text {
            objectName: "glyph"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.restorable && chip.hovering ? "▲" : chip.glyph
            textFormat: Text.PlainText
            color: chip.tint
            font.family: Theme.fontFamily
            font.pixelSize: 9
            font.weight: Font.Black
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.title.toUpperCase()
            textFormat: Text.PlainText
            color: chip.tint
            font.family: Theme.fontFamily
            font.pixelSize: 9
            font.weight: Font.Black
            font.letterSpacing: 1.2
        }
        Text {
            objectName: "value"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.value
            textFormat: Text.PlainText
            color: Theme.ink
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Black
            Phosphor { glow: chip.tint; radius: 5 }
        }
        Text {
            objectName: "unit"
            visible: chip.unit !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: chip.unit.toUpperCase()
            textFormat: Text.PlainText
            color: chip.tint
            font.family: Theme.fontFamily
            font.pixelSize: 8
            font.weight: Font.ExtraBold
        }
        Rectangle {
            id: removeKey
            objectName: "removeKey"
            visible: chip.restorable && chip.removable
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 12
            color: chip.tint
            Text {
                anchors.centerIn: parent
                text: "✕"
                color: Theme.panelDark
                font.family: Theme.fontFamily
                font.pixelSize: 9
                font.weight: Font.Black
            }
            HoverHandler {
                id: removeHover
            }
            ToolTip.visible: removeHover.hovered
            ToolTip.text: "Remove (bring it back from Removed ▾)"
            ToolTip.delay: 500
        }
    }
    HoverHandler {
        id: hover
        cursorShape: chip.restorable ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        // A tap on the remove key removes and does not also restore.
        onTapped: (point) => {
            if (!chip.restorable) return
            const onKey = removeKey.visible && removeKey.contains(chip.mapToItem(removeKey, point.position))
            if (onKey) chip.remove()
            else chip.restore()
        }
    }
    DragHandler {
        id: drag
        target: null
        enabled: chip.restorable
        dragThreshold: 4
        property point last
        function location() {
            const space = chip.dragSpace ? chip.dragSpace : chip.parent
            return space.mapFromItem(null, centroid.scenePosition.x, centroid.scenePosition.y)
        }
        onCentroidChanged: {
            if (!active) return
            last = location()
            chip.dragMoved(last)
        }
        // Every drag ends in a drop where the pointer was last (Qt 6.4 reports a plain release as cancelled too).
        onActiveChanged: if (!active) chip.dragFinished(last)
    }
}
