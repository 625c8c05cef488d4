import QtQuick
import Pedalwick

// The glow of a colour: a shadow of that colour at three quarters of its opacity, without offset, blurred by
// `radius`, behind the letters of the Text it is placed in (or behind the whole box of another item). Drawn
// once per change of the text, so an unchanged reading costs nothing:
//     Text { …; Phosphor { glow: Theme.cyan; radius: 7 } }
PhosphorGlow {
    glow: Theme.magenta
    radius: 6
}
