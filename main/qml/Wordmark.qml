import QtQuick
import Pedalwick

// The product's name in the pixel face with a cyan ghost up and left and a magenta ghost down and right;
// the ghosts do not change the layout size.
Item {
    id: mark

    property real size: 21
    readonly property real kerning: size * 0.125
    readonly property real ghost: Math.max(1, size / 10)

    implicitWidth: word.implicitWidth
    implicitHeight: word.implicitHeight

    component Word: Text {
        text: "PEDALWICK"
        font.family: Theme.fontFamily
        font.pixelSize: mark.size
        font.weight: Font.Black
        font.letterSpacing: mark.kerning
    }

    Word { x: -mark.ghost; y: -mark.ghost; color: Theme.cyan }
    Word { x: mark.ghost; y: mark.ghost; color: Theme.magenta }
    Word { id: word; color: Theme.ink }
}
