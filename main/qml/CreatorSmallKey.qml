import QtQuick
import Pedalwick

// The creator's small square key: lime while lit, the panel colour otherwise.
Rectangle {
    id: key

    property string text
    property bool lit: false

    signal activated()

    implicitWidth: Math.max(24, label.implicitWidth + 10)
    implicitHeight: label.implicitHeight + 8
    color: lit ? Theme.withOpacity(Theme.lime, 0.85) : Theme.panel
    border.color: Theme.withOpacity(Theme.ink, 0.3)
    border.width: 1

    Text {
        id: label
        anchors.centerIn: parent
        text: key.text
        textFormat: Text.PlainText
        font: Theme.pixel(10, Font.Black)
        color: key.lit ? Theme.panelDark : Theme.inkMuted
    }
    TapHandler {
        onTapped: key.activated()
    }
}
