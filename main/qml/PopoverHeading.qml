import QtQuick
import Pedalwick

// A heading inside a toolbar popover.
Text {
    textFormat: Text.PlainText
    color: Theme.inkFaint
    font.family: Theme.fontFamily
    font.pixelSize: 9
    font.weight: Font.Black
    font.letterSpacing: 2
}
