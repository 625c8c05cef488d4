import QtQuick
import Pedalwick

// One Bluetooth device in a list: status glyph, name, optional detail line and, at the trailing edge, what a
// click does. `link` is the device's relation to this application: 0 available, 1 held by another
// application, 2 this application's. Names and details are radio text and are shown as plain text.
Item {
    id: row

    property string name
    property int link: 0
    property string detail
    readonly property bool hovering: hover.hovered

    signal activated()

    readonly property var looks: [
        { accent: Theme.lime, glyph: "·", label: "[ CONNECT ]", hoverGlyph: "▶" },
        { accent: Theme.amber, glyph: "◈", label: "[ IN USE · CONNECT ]", hoverGlyph: "▶" },
        { accent: Theme.cyan, glyph: "◆", label: "[ DISCONNECT ]", hoverGlyph: "✕" }
    ]
    readonly property var look: looks[Math.max(0, Math.min(2, link))]
    readonly property color accent: look.accent

    implicitWidth: 18 + glyphText.implicitWidth + 8 + texts.implicitWidth + 8 + label.implicitWidth
    implicitHeight: Math.max(glyphText.implicitHeight, texts.implicitHeight, label.implicitHeight) + 14

    Rectangle {
        anchors.fill: parent
        color: row.hovering ? Theme.panel : Qt.rgba(0, 0, 0, 0.35)
        border.width: 2
        border.color: row.hovering ? row.accent
                                   : (row.link === 0 ? Theme.withOpacity(Theme.ink, 0.18)
                                                     : Theme.withOpacity(row.accent, 0.45))
    }
    Text {
        id: glyphText
        objectName: "glyph"
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        text: row.hovering ? row.look.hoverGlyph : row.look.glyph
        textFormat: Text.PlainText
        color: row.accent
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.weight: Font.Black
    }
    Column {
        id: texts
        x: glyphText.x + glyphText.width + 8
        width: Math.max(0, label.x - 8 - x)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            objectName: "name"
            width: parent.width
            text: row.name.toUpperCase()
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.ink
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.8
        }
        Text {
            objectName: "detail"
            visible: row.detail !== ""
            width: parent.width
            text: row.detail.toUpperCase()
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.inkFaint
            font.family: Theme.fontFamily
            font.pixelSize: 8
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.6
        }
    }
    Text {
        id: label
        objectName: "label"
        x: row.width - 9 - width
        anchors.verticalCenter: parent.verticalCenter
        text: row.look.label
        textFormat: Text.PlainText
        color: row.hovering ? row.accent : (row.link === 0 ? Theme.inkFaint : Theme.withOpacity(row.accent, 0.75))
        font.family: Theme.fontFamily
        font.pixelSize: 9
        font.weight: Font.Black
        font.letterSpacing: 1
    }
    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: row.activated()
    }
}
