import QtQuick
import QtQuick.Controls
import Pedalwick

// The toolbar's turn key: lays a column down as a row ("⇄") or stands a row up as a column ("⇅").
Rectangle {
    id: key

    property bool vertical: false
    readonly property bool hovering: hover.hovered

    signal activated()

    width: 18
    height: 18
    color: hovering ? Theme.cyan : Qt.rgba(0, 0, 0, 0.35)
    border.width: 1
    border.color: hovering ? Theme.cyan : Theme.withOpacity(Theme.ink, 0.25)

    Text {
        anchors.centerIn: parent
        text: key.vertical ? "⇄" : "⇅"
        textFormat: Text.PlainText
        color: key.hovering ? Theme.panelDark : Theme.inkMuted
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.weight: Font.Black
    }
    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: key.activated()
    }
    ToolTip.visible: hovering
    ToolTip.delay: 500
    ToolTip.text: vertical ? "Lay the toolbar down as a row" : "Stand the toolbar up as a column"
}
