import QtQuick
import QtQuick.Controls
import Pedalwick

// The popover of a toolbar key, declared inside the key: it opens beside the key towards the middle of the
// canvas (to the left of a column standing in the right half, above a row lying in the lower half, else to the
// right or below) on the void colour; the content brings its own padding, spacing and width. It follows
// `shown`; a press outside or Escape closes it and emits `dismissed`, on which the owner clears its flag.
Popup {
    id: popup

    property ToolbarPlace toolbar: null
    property bool shown: false
    readonly property real gap: 6
    readonly property bool vertical: toolbar?.vertical ?? false

    signal dismissed()

    x: vertical ? ((toolbar?.x ?? 0) > 0.5 ? -width - gap : (parent?.width ?? 0) + gap) : 0
    y: vertical ? 0 : ((toolbar?.y ?? 0) > 0.5 ? -height - gap : (parent?.height ?? 0) + gap)
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: Theme.voidColor
        border.width: 1
        border.color: Theme.withOpacity(Theme.ink, 0.25)
    }
    // Opened and closed here rather than bound to `visible`: a popup closing itself would drop that binding.
    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dismissed()
}
