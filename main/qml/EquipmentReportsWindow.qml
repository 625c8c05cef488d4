import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Pedalwick

// The equipment reports window: the consent to send equipment reports at the end of a workout (the same
// setting the push popover uses) and the reports the account server received, one block per report.
Window {
    id: window

    required property EquipmentReports reports
    // The sensor store whose setting the toggle shows; none while there is no store.
    property var sensors: null

    width: 560
    height: 520
    minimumWidth: 560
    maximumWidth: 560
    minimumHeight: 520
    maximumHeight: 520
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint | Qt.WindowMinimizeButtonHint
    title: "Equipment Reports"
    color: Theme.voidColor
    visible: true

    onClosing: window.reports.closed()
    Connections {
        target: window.reports
        function onRaiseRequested() {
            window.raise()
            window.requestActivate()
        }
    }

    Column {
        id: column
        x: 20
        y: 20
        width: window.width - 40
        height: window.height - 40
        spacing: 12

        Text {
            text: "EQUIPMENT REPORTS"
            color: Theme.cyan
            font: Theme.pixel(11, Font.Black, 2)
        }
        Text {
            width: column.width
            text: "When a workout ends, the push popover can send which devices it used, their make, model and firmware, how often they dropped and whether you marked them ✓ or ✕. They build the supported hardware list. No workout data is sent."
            color: Theme.inkMuted
            font: Theme.pixel(10, Font.ExtraBold)
            wrapMode: Text.Wrap
        }
        PixelCheck {
            objectName: "shareEquipment"
            width: column.width
            text: "Share equipment reports with PedalWick"
            checked: window.sensors ? window.sensors.shareEquipmentReports : false
            enabled: window.sensors !== null
            onToggled: window.sensors.shareEquipmentReports = !window.sensors.shareEquipmentReports
        }
        Rectangle {
            width: column.width
            height: 1
            color: Theme.inkFaint
        }
        Text {
            id: message
            objectName: "reportsMessage"
            width: column.width
            visible: window.reports.reports.length === 0
            text: window.reports.message.toUpperCase()
            textFormat: Text.PlainText
            color: Theme.inkFaint
            font: Theme.pixel(9, Font.ExtraBold, 1)
            wrapMode: Text.Wrap
        }
        ScrollView {
            id: scroll
            width: column.width
            height: column.height - y
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            contentWidth: availableWidth

            Column {
                objectName: "reportList"
                width: scroll.availableWidth
                spacing: 10
                Repeater {
                    model: window.reports.reports
                    delegate: Column {
                        required property var modelData
                        width: parent.width
                        spacing: 3
                        Text {
                            objectName: "reportLine"
                            width: parent.width
                            text: modelData.header
                            textFormat: Text.PlainText
                            color: Theme.inkFaint
                            font: Theme.pixel(9, Font.Black, 1)
                            wrapMode: Text.Wrap
                        }
                        Repeater {
                            model: modelData.lines
                            delegate: Text {
                                required property string modelData
                                objectName: "reportLine"
                                width: parent.width
                                text: modelData
                                textFormat: Text.PlainText
                                color: Theme.ink
                                font: Theme.pixel(10, Font.ExtraBold)
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
    }
}
