import QtQuick
import QtQuick.Controls
import Pedalwick

// The devices popover's content: the header with the all-devices and Scan keys, the sensor store's status as
// a coloured pill, the scrolling list of devices (one DeviceRow each) and the hint of the filter in use.
// `sensors` is the sensor store; the owner keeps the all-devices setting (`showAll`, flipped on
// `showAllToggled`) and closes the popover on `closeRequested`, which follows every connect.
Column {
    id: popover

    property var sensors: null
    property bool showAll: false
    readonly property string status: sensors ? sensors.status : ""
    readonly property int deviceCount: sensors ? sensors.peripherals.length : 0

    signal showAllToggled()
    signal closeRequested()

    // The colour of a status text: red for trouble, lime once connected, amber while busy, else cyan.
    function statusColorOf(text) {
        const lower = text.toLowerCase()
        if (lower.includes("unavailable") || lower.includes("failed")) return Theme.hex(0xFF4B4B)
        if (lower.startsWith("connected")) return Theme.lime
        if (lower.includes("connecting") || lower.includes("scanning")) return Theme.amber
        return Theme.cyan
    }
    readonly property color statusColor: statusColorOf(status)

    width: 460
    padding: 14
    spacing: 10

    Item {
        width: popover.width - 28
        height: header.implicitHeight
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "CONNECTIONS"
            color: Theme.cyan
            font.family: Theme.fontFamily
            font.pixelSize: 10
            font.weight: Font.Black
            font.letterSpacing: 2
        }
        Row {
            id: header
            anchors.right: parent.right
            spacing: 8
            ChromeButton {
                objectName: "allDevicesKey"
                title: popover.showAll ? "All devices · On" : "All devices"
                glyph: "◇"
                tint: popover.showAll ? Theme.violet : "transparent"
                onActivated: {
                    popover.showAllToggled()
                    if (popover.sensors) popover.sensors.scan()
                }
            }
            ChromeButton {
                objectName: "scanKey"
                title: "Scan"
                glyph: "◎"
                tint: Theme.cyan
                onActivated: if (popover.sensors) popover.sensors.scan()
            }
        }
    }

    PixelBox {
        objectName: "statusPill"
        width: pill.implicitWidth + 20
        height: pill.implicitHeight + 12
        fill: Qt.rgba(0, 0, 0, 0.45)
        border: popover.statusColor
        borderWidth: 2
        shadowOffset: 4
        bevel: false
        Row {
            id: pill
            x: 10
            y: 6
            spacing: 7
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                color: popover.statusColor
                Phosphor { glow: popover.statusColor; radius: 5 }
            }
            Text {
                objectName: "statusText"
                anchors.verticalCenter: parent.verticalCenter
                text: popover.status.toUpperCase()
                textFormat: Text.PlainText
                color: Theme.ink
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.ExtraBold
                font.letterSpacing: 1.2
            }
        }
    }

    PixelBox {
        width: popover.width - 28
        height: 132
        fill: Qt.rgba(0, 0, 0, 0.45)
        border: Theme.cyan
        borderWidth: 2
        shadowOffset: 4
        bevel: false
        Text {
            objectName: "emptyLine"
            visible: popover.deviceCount === 0
            x: 8
            y: 16
            text: "NO DEVICES FOUND — PRESS SCAN"
            color: Theme.inkFaint
            font.family: Theme.fontFamily
            font.pixelSize: 10
            font.weight: Font.ExtraBold
            font.letterSpacing: 1.2
        }
        ListView {
            id: list
            objectName: "deviceList"
            visible: popover.deviceCount > 0
            anchors.fill: parent
            anchors.margins: 2
            clip: true
            topMargin: 6
            bottomMargin: 6
            spacing: 4
            model: popover.sensors ? popover.sensors.devices : null
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: DeviceRow {
                required property var model
                x: 6
                width: list.width - 12
                objectName: "device:" + model.deviceId
                name: model.name
                link: model.link
                // The detail line is shown for this application's own devices only.
                detail: model.link === 2 ? model.detail : ""
                // The link the row was built with: this application's device disconnects and the popover
                // stays; any other connects and the popover closes.
                onActivated: {
                    if (model.link === 2) {
                        popover.sensors.disconnectDevice(model.deviceId)
                    } else {
                        popover.sensors.connectDevice(model.deviceId)
                        popover.closeRequested()
                    }
                }
            }
        }
    }

    Text {
        objectName: "radioHintLine"
        visible: text !== ""
        width: popover.width - 28
        wrapMode: Text.WordWrap
        text: popover.sensors ? popover.sensors.radioHint : ""
        textFormat: Text.PlainText
        color: Theme.amber
        font.family: Theme.fontFamily
        font.pixelSize: 8
        font.weight: Font.ExtraBold
        font.letterSpacing: 1
    }

    Text {
        objectName: "hintLine"
        width: popover.width - 28
        wrapMode: Text.WordWrap
        text: popover.showAll
              ? "SHOWING EVERY NAMED BLUETOOTH DEVICE. PEDALWICK READS STANDARD FITNESS DATA (HEART RATE, POWER, CADENCE, FTMS, FOOTPODS) FROM WHATEVER YOU CONNECT."
              : "SHOWING FITNESS EQUIPMENT. NOT LISTED? TURN ON ALL DEVICES."
        textFormat: Text.PlainText
        color: Theme.inkFaint
        font.family: Theme.fontFamily
        font.pixelSize: 8
        font.weight: Font.ExtraBold
        font.letterSpacing: 1
    }
}
