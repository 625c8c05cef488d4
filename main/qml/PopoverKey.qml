import QtQuick
import Pedalwick

// A toolbar key with its popover, opened and closed by `model` (its `shown` and `open()`). A key that leaves
// the toolbar closes its popover.
ChromeButton {
    id: key

    property QtObject model: null
    // The toolbar's place (its x, y and orientation).
    property ToolbarPlace toolbar: null
    default property alias popoverContent: popup.body

    onActivated: model?.open()
    onVisibleChanged: if (!visible && model) model.shown = false

    ToolbarPopup {
        id: popup
        toolbar: key.toolbar
        shown: key.model?.shown ?? false
        onDismissed: key.model.shown = false
    }
}
