import QtQuick
import Pedalwick

// The 2-point bevel of a box: light along the top and leading edges, dark along the bottom and trailing
// edges; the side bands lie over the top and bottom bands where they cross.
Item {
    Rectangle { x: 0; y: 0; width: parent.width; height: 2; color: Theme.bevelLight }
    Rectangle { x: 0; y: parent.height - 2; width: parent.width; height: 2; color: Theme.bevelDark }
    Rectangle { x: 0; y: 0; width: 2; height: parent.height; color: Theme.bevelLight }
    Rectangle { x: parent.width - 2; y: 0; width: 2; height: parent.height; color: Theme.bevelDark }
}
