import QtQuick
import Pedalwick
import QtQuick.Window

Window {
    id: window
    width: 1280
    height: 800
    visible: true
    title: "Pedalwick"
    color: Theme.voidColor

    CRTBackground {
        anchors.fill: parent
    }

    PixelBox {
        anchors.centerIn: parent
        fill: Theme.panel
        border: Theme.magenta
        Text {
            padding: 24
            text: "PEDALWICK ▣ ⧗ ⎆ ＋"
            color: Theme.ink
            font: Theme.pixel(32)
            layer.enabled: true
            layer.effect: Phosphor { glow: Theme.magenta }
        }
    }
}
