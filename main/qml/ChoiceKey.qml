import QtQuick
import Pedalwick

// One key of the window's own alerts.
PixelBox {
    id: key

    property string title
    property color tint: Theme.ink
    signal activated()

    fill: hover.hovered ? Theme.withOpacity(tint, 0.18) : Theme.panelDark
    border: tint

    Text {
        padding: 10
        leftPadding: 16
        rightPadding: 16
        text: key.title
        textFormat: Text.PlainText
        color: key.tint
        font: Theme.pixel(13)
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: key.activated()
    }
}
