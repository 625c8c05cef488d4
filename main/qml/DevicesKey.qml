import QtQuick
import Pedalwick

// The toolbar's Devices key with its popover: titled with the connected devices (or the number found), lime
// while anything is connected, cyan otherwise.
ChromeButton {
    id: key

    required property ContentView view
    required property ToolbarPlace toolbar

    objectName: "devicesKey"
    title: view.toolbarStatus.devicesTitle
    glyph: "◎"
    tint: view.toolbarStatus.anyConnected ? Theme.lime : Theme.cyan
    onActivated: view.showDevices = true

    ToolbarPopup {
        objectName: "devicesPopup"
        toolbar: key.toolbar
        shown: key.view.showDevices
        onDismissed: key.view.showDevices = false
        body: DevicesPopover {
            objectName: "devicesPopover"
            sensors: key.view.sensors
            showAll: key.view.showAllDevices
            onShowAllToggled: key.view.showAllDevices = !key.view.showAllDevices
            onCloseRequested: key.view.showDevices = false
        }
    }
}
