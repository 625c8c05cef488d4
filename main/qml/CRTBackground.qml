import QtQuick
import Pedalwick

// The window background of a cathode-ray screen: a gradient from deep at the top to void at the bottom, a
// faint magenta pixel grid every 24 points and scanlines every 4 points. Takes no mouse input.
Rectangle {
    gradient: Gradient {
        GradientStop { position: 0; color: Theme.deep }
        GradientStop { position: 1; color: Theme.voidColor }
    }
    PixelGrid {
        anchors.fill: parent
        step: 24
    }
    Scanlines {
        anchors.fill: parent
        spacing: 4
        lineOpacity: 0.16
    }
}
