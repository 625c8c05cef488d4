import QtQuick
import Pedalwick

// The key in the top trailing corner of the floating content that leaves overlay mode.
PixelBox {
    id: key

    signal activated()

    fill: hover.hovered ? Theme.withOpacity(Theme.cyan, 0.18) : Theme.panelDark
    border: Theme.cyan

    Row {
        spacing: 8
        padding: 10
        leftPadding: 14
        rightPadding: 14
        Text {
            text: "▣"
            color: Theme.cyan
            font: Theme.pixel(13)
        }
        Text {
            text: "Exit overlay"
            color: Theme.ink
            font: Theme.pixel(13)
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: key.activated()
    }
}
