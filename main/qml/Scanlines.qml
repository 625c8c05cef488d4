import QtQuick
import Pedalwick

// Horizontal black lines one point high every `spacing` points, darkening what lies below.
LinePattern {
    property real lineOpacity: 0.2
    spacing: 3
    color: Qt.rgba(0, 0, 0, lineOpacity)
    horizontalLines: true
    verticalLines: false
}
