import QtQuick
import Pedalwick
import Qt5Compat.GraphicalEffects

// The glow of a colour: a shadow of that colour at three quarters of its opacity, without offset. Used as a
// layer effect:  layer.enabled: true; layer.effect: Phosphor { glow: Theme.cyan }
DropShadow {
    property color glow: Theme.magenta
    color: Theme.withOpacity(glow, 0.75)
    radius: 6
    samples: 2 * Math.ceil(radius) + 1
    horizontalOffset: 0
    verticalOffset: 0
    transparentBorder: true
}
