import QtQuick
import Pedalwick

// The line between a popover's headings and its keys.
Rectangle {
    implicitHeight: 1
    color: Theme.inkFaint
}
