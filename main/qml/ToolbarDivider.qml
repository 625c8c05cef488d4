import QtQuick
import Pedalwick

// The line between groups of toolbar keys: 2 × 22 points in a row, 2 points tall across a column, with 2
// points of room on its two long sides.
Item {
    id: divider

    property bool vertical: false
    // The width of the column it stands in.
    property real columnWidth: 22

    implicitWidth: vertical ? columnWidth : 6
    implicitHeight: vertical ? 6 : 22

    Rectangle {
        x: divider.vertical ? 0 : 2
        y: divider.vertical ? 2 : 0
        width: divider.vertical ? divider.width : 2
        height: divider.vertical ? 2 : divider.height
        color: Theme.withOpacity(Theme.ink, 0.18)
    }
}
