import QtQuick
import QtQuick.Controls
import Pedalwick

// The toolbar's Devices key with its popover, which opens towards the middle of the canvas: to the left of
// a column standing in the right half, above a row lying in the lower half, else to the right or below.
ChromeButton {
    id: key

    required property ContentView view
    required property var toolbar

    objectName: "devicesKey"
    title: "Devices"
    glyph: "◎"
    tint: Theme.cyan
    onActivated: view.showDevices = true

    Popup {
        id: popup
        objectName: "devicesPopup"
        readonly property real gap: 6
        x: key.toolbar.vertical ? (key.toolbar.x > 0.5 ? -width - gap : key.width + gap) : 0
        y: key.toolbar.vertical ? 0 : (key.toolbar.y > 0.5 ? -height - gap : key.height + gap)
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            color: Theme.voidColor
            border.width: 1
            border.color: Theme.withOpacity(Theme.cyan, 0.4)
        }
        contentItem: DevicesPopover {
            objectName: "devicesPopover"
            sensors: key.view.sensors
            showAll: key.view.showAllDevices
            onShowAllToggled: key.view.showAllDevices = !key.view.showAllDevices
            onCloseRequested: key.view.showDevices = false
        }
        onClosed: key.view.showDevices = false
    }
    Connections {
        // Set here rather than bound: a popup closing itself would drop a binding.
        target: key.view
        function onShowDevicesChanged() {
            if (key.view.showDevices) popup.open()
            else popup.close()
        }
    }
}
