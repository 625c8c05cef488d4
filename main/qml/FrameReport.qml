import QtQuick
import Pedalwick

// Reports where `target` lies in its window (enlarged by `grow` points on every side) to the main window
// under `key`, while the target is visible; in overlay mode clicks reach the window only inside such frames.
Item {
    id: report

    required property ContentView view
    required property Item target
    required property string key
    property real grow: 0

    visible: false

    function send() {
        if (!target || !target.visible || !target.Window.window) {
            view.clearPanelFrame(key)
            return
        }
        const origin = target.mapToItem(null, 0, 0)
        view.setPanelFrame(key, Qt.rect(origin.x - grow, origin.y - grow, target.width + 2 * grow,
                                        target.height + 2 * grow))
    }

    Connections {
        target: report.target
        function onXChanged() { report.send() }
        function onYChanged() { report.send() }
        function onWidthChanged() { report.send() }
        function onHeightChanged() { report.send() }
        function onVisibleChanged() { report.send() }
        function onParentChanged() { Qt.callLater(report.send) }
    }
    Connections {
        // Overlay mode moves the whole content into another window: where the target lies changes with it.
        target: report.view
        function onTransparentChanged() { Qt.callLater(report.send) }
    }
    Component.onCompleted: Qt.callLater(send)
    Component.onDestruction: view.clearPanelFrame(key)
}
