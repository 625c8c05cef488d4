import QtQuick
import QtQuick.Controls
import Pedalwick

// The popover of a toolbar key, declared inside the key: it opens beside the key towards the middle of the
// canvas (to the left of a column standing in the right half, above a row lying in the lower half, else to the
// right or below) on the void colour; the content (`body`) brings its own padding, spacing and width. It stays
// inside the window: a body taller than the room there scrolls. It follows `shown`; a press outside or Escape
// closes it and emits `dismissed`, on which the owner clears its flag.
Popup {
    id: popup

    property ToolbarPlace toolbar: null
    property bool shown: false
    property Item body: null
    readonly property real gap: 6
    readonly property bool vertical: toolbar?.vertical ?? false
    readonly property bool opensAbove: !vertical && (toolbar?.y ?? 0) > 0.5
    // The height the window leaves for it, worked out as it opens: from the key's edge to the window's for a
    // popover above or below its key; the window's whole height beside a column (it moves up to fit there).
    property real room: Infinity

    signal dismissed()

    x: vertical ? ((toolbar?.x ?? 0) > 0.5 ? -width - gap : (parent?.width ?? 0) + gap) : 0
    y: vertical ? 0 : (opensAbove ? -height - gap : (parent?.height ?? 0) + gap)
    margins: 8
    padding: 0
    focus: true  // so that Escape reaches it
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: Theme.voidColor
        border.width: 1
        border.color: Theme.withOpacity(Theme.ink, 0.25)
    }
    contentItem: Flickable {
        id: scroller
        objectName: "popoverScroller"
        implicitWidth: popup.body?.width ?? 0
        implicitHeight: Math.min(contentHeight, popup.room)
        contentWidth: implicitWidth
        contentHeight: popup.body?.height ?? 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar {
            policy: scroller.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
    }
    onBodyChanged: if (body) body.parent = scroller.contentItem

    function measureRoom() {
        const key = parent
        if (!key || !key.Window.window) return
        const window = key.Window.window
        const top = key.mapToItem(null, 0, 0).y
        const limit = window.height - 2 * margins
        if (vertical) room = limit
        else if (opensAbove) room = Math.min(limit, top - gap - margins)
        else room = Math.min(limit, window.height - (top + key.height + gap) - margins)
        room = Math.max(room, 0)
    }

    // Opened and closed here rather than bound to `visible`: a popup closing itself would drop that binding.
    onShownChanged: {
        if (shown) {
            measureRoom()
            scroller.contentY = 0
            open()
        } else {
            close()
        }
    }
    Component.onCompleted: if (shown) { measureRoom(); open() }
    onClosed: if (shown) dismissed()
}
