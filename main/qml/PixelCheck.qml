import QtQuick
import Pedalwick

// A check-box toggle: a small box that shows a tick while `checked`, then its label. A click or Space asks for
// the change with `toggled`; the owner decides what `checked` shows (a stored setting follows its store).
Item {
    id: check

    property bool checked: false
    property string text
    property color tint: Theme.lime
    property color textColor: Theme.ink
    property font font: Theme.pixel(10, Font.ExtraBold)

    signal toggled()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    activeFocusOnTab: true
    Keys.onSpacePressed: check.toggled()

    Row {
        id: row
        width: check.width
        spacing: 8
        Rectangle {
            id: box
            width: 16
            height: 16
            y: Math.max(0, (label.lineHeightPixels - height) / 2)
            color: check.checked ? Theme.withOpacity(check.tint, 0.2) : Theme.panelDark
            border.color: check.activeFocus || hover.hovered ? check.tint : Theme.inkMuted
            border.width: 2
            Text {
                anchors.centerIn: parent
                visible: check.checked
                text: "✓"
                color: check.tint
                font: Theme.pixel(12, Font.Black)
            }
        }
        Text {
            id: label
            readonly property real lineHeightPixels: fontMetrics.height
            width: check.width > 0 ? check.width - box.width - row.spacing : implicitWidth
            text: check.text
            textFormat: Text.PlainText
            color: check.textColor
            font: check.font
            wrapMode: Text.Wrap
            FontMetrics {
                id: fontMetrics
                font: check.font
            }
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: check.toggled()
    }
}
