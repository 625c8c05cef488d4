import QtQuick
import Pedalwick

// The window background of a cathode-ray screen: a gradient from deep at the top to void at the bottom, a
// faint magenta pixel grid every 24 points and scanlines every 4 points, drawn once into one image (again
// only when its size changes). Takes no mouse input.
Backdrop {
    topColor: Theme.deep
    bottomColor: Theme.voidColor
    gridStep: 24
    gridColor: Theme.withOpacity(Theme.magenta, 0.12)
    scanlineSpacing: 4
    scanlineOpacity: 0.16
}
