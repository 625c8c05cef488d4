import QtQuick
import Pedalwick

// The one face of every chrome key: an upper-case title in the pixel face in a flat bevelled box with a hard
// shadow, optionally led by a glyph, filled with a tint and followed by a shortcut hint. Hovering presses the
// box 2 points down and right into its shadow without changing the layout size. A title too long for
// `maximumWidth` is cut with "…", so the key never grows wider than that.
Item {
    id: label

    property string title
    property string glyph
    // Transparent (the default) means no tint.
    property color tint: "transparent"
    property string hint
    property bool hovering: false
    property real maximumWidth: Infinity

    readonly property bool tinted: tint.a > 0
    readonly property color textColor: tinted ? Theme.panelDark : (hovering ? Theme.ink : Theme.inkMuted)
    readonly property real shift: hovering ? 2 : 0
    // From the box's edge to its contents, left and right.
    readonly property real sidePadding: 11

    implicitWidth: row.implicitWidth + 2 * sidePadding
    implicitHeight: row.implicitHeight + 12

    PixelBox {
        x: label.shift
        y: label.shift
        width: label.width
        height: label.height
        fill: label.tinted ? Theme.withOpacity(label.tint, label.hovering ? 1 : 0.85)
                           : (label.hovering ? Theme.panel : Theme.panelDark)
        border: label.tinted ? Theme.withOpacity(Theme.ink, 0.85)
                             : (label.hovering ? Theme.cyan : Theme.withOpacity(Theme.ink, 0.3))
        borderWidth: 2
        shadowOffset: label.hovering ? 2 : 4
        bevel: true

        Row {
            id: row
            x: label.sidePadding
            y: 6
            spacing: 5
            Text {
                id: glyphText
                objectName: "glyph"
                visible: label.glyph !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: label.glyph
                textFormat: Text.PlainText
                color: label.textColor
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.Black
            }
            Text {
                objectName: "title"
                // What the key's box leaves for the title beside the glyph and the hint.
                readonly property real room: label.maximumWidth - 2 * label.sidePadding
                                             - (glyphText.visible ? glyphText.width + row.spacing : 0)
                                             - (hintText.visible ? hintText.width + row.spacing : 0)
                width: Math.max(0, Math.min(implicitWidth, room))
                anchors.verticalCenter: parent.verticalCenter
                text: label.title.toUpperCase()
                textFormat: Text.PlainText
                color: label.textColor
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.weight: Font.Black
                font.letterSpacing: 1.4
            }
            Text {
                id: hintText
                objectName: "hint"
                visible: label.hint !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: label.hint
                textFormat: Text.PlainText
                color: label.textColor
                opacity: 0.6
                font.family: Theme.fontFamily
                font.pixelSize: 9
                font.weight: Font.ExtraBold
                font.letterSpacing: 0.5
            }
        }
    }
}
