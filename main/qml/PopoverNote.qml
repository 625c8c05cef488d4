import QtQuick
import Pedalwick

// A note inside a toolbar popover: wraps onto as many lines as it needs, never cut.
Text {
    property int size: 9

    textFormat: Text.PlainText
    color: Theme.inkFaint
    wrapMode: Text.Wrap
    font.family: Theme.fontFamily
    font.pixelSize: size
    font.weight: Font.ExtraBold
    font.letterSpacing: 1
}
