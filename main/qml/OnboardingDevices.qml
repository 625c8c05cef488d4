import QtQuick
import QtQuick.Controls
import Pedalwick

// Bluetooth and the devices: the radio's state with a Scan key, the all-devices switch and the device list,
// where a click connects (or, for this application's own device, disconnects).
Column {
    id: page

    required property ContentView view
    readonly property var sensors: view.sensors
    readonly property string status: sensors ? sensors.status : ""
    readonly property bool unavailable: status.toLowerCase().indexOf("unavailable") >= 0

    spacing: 12

    OnboardingText {
        heading: true
        text: "Bluetooth and your devices"
    }
    // Linux asks no permission for Bluetooth: the light follows the radio's own state.
    Row {
        width: page.width
        spacing: 10
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            color: page.unavailable ? Theme.hex(0xFF4B4B) : Theme.lime
            Phosphor {
                glow: parent.color
                radius: 5
            }
        }
        Text {
            objectName: "bluetoothStatus"
            anchors.verticalCenter: parent.verticalCenter
            width: page.width - 8 - scanKey.width - 2 * parent.spacing
            text: page.status.toUpperCase()
            color: Theme.ink
            font: Theme.pixel(10, Font.ExtraBold, 1)
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        ChromeButton {
            id: scanKey
            objectName: "scanKey"
            anchors.verticalCenter: parent.verticalCenter
            title: "Scan"
            glyph: "◎"
            tint: Theme.cyan
            onActivated: if (page.sensors) page.sensors.scan()
        }
    }
    OnboardingText {
        text: "Wake your trainer or treadmill and put on your heart-rate strap, then click a device to connect. Close Zwift and other training apps first: many devices take one connection at a time. You can pair more later from the Devices key on the toolbar."
    }
    Row {
        spacing: 10
        ChromeButton {
            objectName: "allDevicesKey"
            anchors.verticalCenter: parent.verticalCenter
            title: page.view.showAllDevices ? "All devices · On" : "All devices"
            glyph: "◇"
            tint: page.view.showAllDevices ? Theme.violet : "transparent"
            onActivated: {
                page.view.showAllDevices = !page.view.showAllDevices
                if (page.sensors) page.sensors.scan()
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: page.view.showAllDevices ? "SHOWING EVERY NAMED BLUETOOTH DEVICE" : "NOT LISTED? SHOW ALL DEVICES"
            textFormat: Text.PlainText
            color: Theme.inkFaint
            font: Theme.pixel(8, Font.ExtraBold, 1)
        }
    }
    PixelBox {
        width: page.width
        height: 140
        fill: Qt.rgba(0, 0, 0, 0.45)
        border: Theme.cyan
        bevel: false

        Text {
            objectName: "lookingForDevices"
            x: 8
            y: 16
            width: page.width - 16
            visible: !page.sensors || page.sensors.peripherals.length === 0
            text: "LOOKING FOR DEVICES…"
            color: Theme.inkFaint
            font: Theme.pixel(10, Font.ExtraBold, 1.2)
        }
        ListView {
            id: list
            objectName: "onboardingDevices"
            x: 8
            y: 8
            width: page.width - 16
            height: 140 - 16
            visible: !!page.sensors && page.sensors.peripherals.length > 0
            clip: true
            spacing: 4
            model: page.sensors ? page.sensors.devices : null
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: DeviceRow {
                required property var model
                width: list.width - 12
                objectName: "setupDevice:" + model.deviceId
                name: model.name
                link: model.link
                onActivated: {
                    if (model.link === 2) {
                        page.sensors.disconnectDevice(model.deviceId)
                    } else {
                        page.sensors.connectDevice(model.deviceId)
                    }
                }
            }
        }
    }
}
