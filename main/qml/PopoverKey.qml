import QtQuick
import QtQuick.Controls
import Pedalwick

// A toolbar key with its popover. `model` opens and closes it (its `shown` and `open()`); the popover opens
// towards the middle of the canvas: to the left of a column standing in the right half, above a row lying in
// the lower half, else to the right or below. A key that leaves the toolbar closes its popover.
ChromeButton {
    id: key

    property QtObject model: null
    // The toolbar's place (its x, y and orientation).
    property ToolbarPlace toolbar: null
    default property alias popoverContent: popup.contentItem

    onActivated: model?.open()
    onVisibleChanged: if (!visible && model) model.shown = false

    Popup {
        id: popup
        readonly property real gap: 6
        readonly property bool vertical: key.toolbar?.vertical ?? false
        x: vertical ? ((key.toolbar?.x ?? 0) > 0.5 ? -width - gap : key.width + gap) : 0
        y: vertical ? 0 : ((key.toolbar?.y ?? 0) > 0.5 ? -height - gap : key.height + gap)
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            color: Theme.voidColor
            border.width: 1
            border.color: Theme.withOpacity(Theme.ink, 0.25)
        }
        onClosed: if (key.model) key.model.shown = false
    }
    Connections {
        // Opened and closed here rather than bound: a popup closing itself would drop a binding.
        target: key.model
        function onShownChanged() {
            if (key.model.shown) popup.open()
            else popup.close()
        }
    }
}
