import QtQuick
import Pedalwick

// What the main window shows while its content floats: a big key that ends overlay mode (also on Return).
Item {
    id: exitView

    signal exit()

    CRTBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        spacing: 14

        PixelBox {
            id: exitKey
            anchors.horizontalCenter: parent.horizontalCenter
            fill: Qt.rgba(0, 0, 0, 0.55)
            border: Theme.cyan
            Text {
                leftPadding: 34
                rightPadding: 34
                topPadding: 20
                bottomPadding: 20
                text: "▣  EXIT OVERLAY"
                color: Theme.cyan
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.weight: Font.Black
                font.letterSpacing: 3
                Phosphor { glow: Theme.cyan; radius: 8 }
            }
            TapHandler {
                onTapped: exitView.exit()
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "YOUR PANELS ARE FLOATING OVER YOUR OTHER APPS"
            color: Theme.inkFaint
            font.family: Theme.fontFamily
            font.pixelSize: 10
            font.weight: Font.ExtraBold
            font.letterSpacing: 1.6
        }
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: exitView.visible
        onActivated: exitView.exit()
    }
}
