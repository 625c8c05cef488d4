import QtQuick
import Pedalwick

// A setup page's heading (`heading: true`: system font 20 bold, ink) or paragraph (system font 13, muted ink,
// line spacing 2): wrapped to the page's width and never cut.
Text {
    property bool heading: false

    width: parent ? parent.width : implicitWidth
    wrapMode: Text.Wrap
    color: heading ? Theme.ink : Theme.inkMuted
    font.pixelSize: heading ? 20 : 13
    font.weight: heading ? Font.Bold : Font.Normal
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.ceil(fontInfo.pixelSize * 1.2) + (heading ? 0 : 2)
    textFormat: Text.PlainText
}
