import QtQuick
import Pedalwick

// A grid of one-point lines every `step` points in both directions.
LinePattern {
    property real step: 24
    spacing: step
    color: Theme.withOpacity(Theme.magenta, 0.12)
    horizontalLines: true
    verticalLines: true
}
