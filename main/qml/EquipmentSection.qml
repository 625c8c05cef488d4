import QtQuick
import QtQuick.Controls
import Pedalwick

// The push popover's equipment section (signed in, when the workout used a device): one row per device with
// its roles and the ✓ and ✕ keys, a note field under a device marked ✕, and the consent to share equipment
// reports.
PixelBox {
    id: section

    property PushPopover model: null
    readonly property real innerWidth: width - 20
    readonly property color danger: Theme.hex(0xFF4B4B)

    implicitHeight: column.implicitHeight
    fill: Qt.rgba(0, 0, 0, 0.35)
    border: Theme.withOpacity(Theme.ink, 0.3)
    bevel: false

    Column {
        id: column
        width: parent.width
        padding: 10
        spacing: 6

        Item {
            width: section.innerWidth
            height: equipmentTitle.implicitHeight
            Text {
                id: equipmentTitle
                text: "EQUIPMENT"
                color: Theme.inkFaint
                font: Theme.pixel(9, Font.Black, 1.4)
            }
            Text {
                anchors.right: parent.right
                text: "WORKED?"
                color: Theme.inkFaint
                font: Theme.pixel(9, Font.Black, 1.4)
            }
        }
        Repeater {
            model: section.model?.equipment ?? null
            delegate: Column {
                id: block

                required property int index
                required property string deviceId
                required property string name
                required property string roles
                required property int verdict
                required property string note

                objectName: "device" + index
                width: section.innerWidth
                spacing: 4

                Item {
                    width: parent.width
                    height: Math.max(names.implicitHeight, keys.height)
                    Column {
                        id: names
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - keys.width - 6
                        spacing: 1
                        Text {
                            objectName: "deviceName"
                            width: parent.width
                            text: block.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.ink
                            font: Theme.pixel(10, Font.ExtraBold)
                        }
                        Text {
                            objectName: "deviceRoles"
                            width: parent.width
                            text: block.roles
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.inkMuted
                            font: Theme.pixel(8, Font.ExtraBold)
                        }
                    }
                    Row {
                        id: keys
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        VerdictKey {
                            objectName: "workedKey"
                            glyph: "✓"
                            tint: Theme.lime
                            selected: block.verdict === EquipmentVerdicts.Worked
                            onActivated: section.model.equipment.press(block.deviceId, true)
                        }
                        VerdictKey {
                            objectName: "failedKey"
                            glyph: "✕"
                            tint: section.danger
                            selected: block.verdict === EquipmentVerdicts.Failed
                            onActivated: section.model.equipment.press(block.deviceId, false)
                        }
                    }
                }
                Rectangle {
                    objectName: "deviceNote"
                    visible: block.verdict === EquipmentVerdicts.Failed
                    width: parent.width
                    height: noteInput.implicitHeight + 8
                    color: Theme.panelDark
                    border.width: 1
                    border.color: Theme.withOpacity(Theme.ink, 0.25)
                    TextInput {
                        id: noteInput
                        objectName: "deviceNoteInput"
                        x: 6
                        y: 4
                        width: parent.width - 12
                        clip: true
                        text: block.note
                        color: Theme.ink
                        selectByMouse: true
                        selectionColor: Theme.withOpacity(Theme.cyan, 0.5)
                        font: Theme.pixel(10, Font.ExtraBold)
                        onTextEdited: {
                            section.model.equipment.setNote(block.deviceId, text)
                            // A note cut at its limit shows what is kept.
                            if (text !== block.note) text = block.note
                        }
                    }
                    Text {
                        anchors.fill: noteInput
                        visible: noteInput.text === ""
                        text: "What went wrong? (optional)"
                        color: Theme.inkFaint
                        elide: Text.ElideRight
                        font: noteInput.font
                    }
                }
            }
        }
        Row {
            id: consent
            objectName: "shareEquipmentReports"
            readonly property bool checked: section.model?.shareEquipmentReports ?? false
            spacing: 6
            // A tip still waiting to show when the popover closes has no window to open in.
            ToolTip.visible: consentHover.hovered && Window.window !== null
            ToolTip.delay: 600
            ToolTip.text: "Sends which devices this workout used, their make and firmware, how often they dropped, and your ✓ or ✕. No workout data. Help → Equipment Reports… shows what was sent."
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 11
                height: 11
                color: consent.checked ? Theme.lime : Theme.panelDark
                border.width: 1
                border.color: consent.checked ? Theme.lime : Theme.inkMuted
                Text {
                    anchors.centerIn: parent
                    visible: consent.checked
                    text: "✓"
                    color: Theme.panelDark
                    font: Theme.pixel(9, Font.Black)
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Share equipment reports with PedalWick"
                color: Theme.inkMuted
                font: Theme.pixel(9, Font.ExtraBold)
            }
            HoverHandler {
                id: consentHover
            }
            TapHandler {
                onTapped: section.model.shareEquipmentReports = !consent.checked
            }
        }
    }
}
