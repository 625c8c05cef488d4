pragma Singleton
import QtQuick
import Pedalwick

// The one look of every view: the palette, the text face and the colours made from hexadecimal values.
QtObject {
    // A colour of opacity 1 from 0xRRGGBB; bits above the lowest 24 are ignored.
    function hex(value) {
        return Qt.rgba(((value >>> 16) & 0xFF) / 255, ((value >>> 8) & 0xFF) / 255, (value & 0xFF) / 255, 1)
    }

    function withOpacity(colour, opacity) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * opacity)
    }

    // "void" is a reserved word in QML, hence the longer name.
    readonly property color voidColor: hex(0x08041A)
    readonly property color deep: hex(0x14082E)
    readonly property color panel: hex(0x1B0B3B)
    readonly property color panelDark: hex(0x0E0524)
    readonly property color magenta: hex(0xFF2E88)
    readonly property color cyan: hex(0x25E5FF)
    readonly property color lime: hex(0x7CFF3B)
    readonly property color amber: hex(0xFFC42E)
    readonly property color violet: hex(0xB06CFF)
    readonly property color accent: magenta
    readonly property color ink: hex(0xF3EBFF)
    readonly property color inkMuted: withOpacity(ink, 0.62)
    readonly property color inkFaint: withOpacity(ink, 0.36)
    readonly property color bevelLight: Qt.rgba(1, 1, 1, 0.22)
    readonly property color bevelDark: Qt.rgba(0, 0, 0, 0.55)

    // The monospaced face of labels, readouts, keys and titles. Glyphs it lacks (hourglass, enter key,
    // full-width plus, …) come from the symbol fonts the system falls back to.
    readonly property string fontFamily: "DejaVu Sans Mono"

    // The text face at `size` points, bold unless another weight is given, with optional letter spacing.
    function pixel(size, weight, letterSpacing) {
        return Qt.font({ family: fontFamily, pixelSize: size, weight: weight === undefined ? Font.Bold : weight,
                         letterSpacing: letterSpacing === undefined ? 0 : letterSpacing })
    }
}
