import QtQuick
import Pedalwick

// One ✓ or ✕ key of a device row in the push popover: the glyph in the tint on the panel colour, or, while
// selected, in the dark panel colour on the tint.
Rectangle {
    id: key

    property string glyph
    property color tint: Theme.ink
    property bool selected: false

    signal activated()

    width: 26
    height: 20
    color: selected ? tint : Theme.panel
    border.width: 1
    border.color: Theme.withOpacity(tint, 0.6)

    Text {
        anchors.centerIn: parent
        text: key.glyph
        textFormat: Text.PlainText
        color: key.selected ? Theme.panelDark : key.tint
        font: Theme.pixel(11, Font.Black)
    }
    TapHandler {
        onTapped: key.activated()
    }
}
