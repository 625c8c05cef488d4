import QtQuick
import Pedalwick

// The one key of all chrome: the chrome face with its own hover state. A click, and the keyboard shortcut
// when one is given (Qt's portable text, "Ctrl+S"), emit `activated` once; the shortcut's hint follows the
// title. Set `hidden` to keep the key's place while it is invisible and lets clicks through.
ChromeLabel {
    id: button

    property string shortcut
    property bool hidden: false

    signal activated()

    hint: shortcut !== "" ? ChromeTools.shortcutHint(shortcut) : ""
    hovering: hover.hovered
    opacity: hidden ? 0 : 1
    enabled: !hidden

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: button.activated()
    }
    Shortcut {
        sequence: button.shortcut
        enabled: button.shortcut !== "" && button.enabled
        onActivated: button.activated()
    }
}
