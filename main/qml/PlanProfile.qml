import QtQuick
import Pedalwick

// The plan's profile in the theme's colours and face; fills the frame its host gives it (the creator puts it in
// a PixelBox of Theme.panelDark) and draws no background of its own.
PlanProfileCanvas {
    cyan: Theme.cyan
    lime: Theme.lime
    amber: Theme.amber
    magenta: Theme.magenta
    outline: Theme.voidColor
    labelColor: Theme.inkFaint
    peakColor: Theme.inkMuted
    labelFont: Theme.pixel(9, Font.ExtraBold)
    peakFont: Theme.pixel(9, Font.Black)
}
