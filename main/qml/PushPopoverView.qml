import QtQuick
import Pedalwick

// The push popover's content: the title, the workout's summary, the note field, signed in the equipment
// section, then the status line and the keys. Empty while no workout waits to be pushed. "Save TCX…" asks the
// owner for the save dialog (`saveTcxRequested`).
Column {
    id: root

    property PushPopover model: null
    readonly property real innerWidth: width - leftPadding - rightPadding
    readonly property color orange: Theme.hex(0xFF8A3D)
    readonly property color danger: Theme.hex(0xFF4B4B)
    readonly property int firstKey: model?.firstKey ?? PushPopover.None

    signal saveTcxRequested()

    width: 420
    padding: 14
    spacing: 10
    visible: model?.pending ?? false

    Text {
        text: "PUSH TO STRAVA?"
        color: root.orange
        font: Theme.pixel(10, Font.Black, 2)
    }
    PixelBox {
        objectName: "summary"
        width: root.innerWidth
        implicitHeight: rows.implicitHeight
        fill: Qt.rgba(0, 0, 0, 0.45)
        border: root.orange
        bevel: false
        Column {
            id: rows
            width: parent.width
            padding: 10
            spacing: 4
            Repeater {
                model: root.model?.rows ?? []
                delegate: Item {
                    required property var modelData
                    objectName: "row" + modelData.label
                    width: rows.width - 2 * rows.padding
                    height: value.implicitHeight
                    Text {
                        anchors.baseline: value.baseline
                        width: 74
                        text: parent.modelData.label
                        textFormat: Text.PlainText
                        color: Theme.inkFaint
                        font: Theme.pixel(9, Font.Black, 1.4)
                    }
                    Text {
                        id: value
                        objectName: "value"
                        x: 74 + 8
                        width: parent.width - x
                        text: parent.modelData.value
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.ink
                        font: Theme.pixel(10, Font.ExtraBold)
                    }
                }
            }
        }
    }
    // Grows from two to five lines, then scrolls.
    Rectangle {
        id: noteField
        objectName: "noteField"
        width: root.innerWidth
        height: Math.min(Math.max(note.contentHeight, 2 * lines.lineSpacing), 5 * lines.lineSpacing) + 12
        color: Theme.panelDark
        border.width: 1
        border.color: Theme.withOpacity(Theme.ink, 0.25)
        FontMetrics {
            id: lines
            font: note.font
        }
        Flickable {
            id: noteScroller
            x: 8
            y: 6
            width: parent.width - 16
            height: parent.height - 12
            contentWidth: width
            contentHeight: note.contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            TextEdit {
                id: note
                objectName: "noteInput"
                width: noteScroller.width
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                color: Theme.ink
                selectByMouse: true
                selectionColor: Theme.withOpacity(Theme.cyan, 0.5)
                font: Theme.pixel(10, Font.ExtraBold)
                text: root.model?.note ?? ""
                onTextChanged: {
                    if (!root.model || text === root.model.note) return
                    root.model.setNote(text)
                    // A note cut at its limit shows what is kept.
                    if (text !== root.model.note) text = root.model.note
                }
                onCursorRectangleChanged: {
                    if (cursorRectangle.y < noteScroller.contentY) noteScroller.contentY = cursorRectangle.y
                    else if (cursorRectangle.y + cursorRectangle.height > noteScroller.contentY + noteScroller.height)
                        noteScroller.contentY = cursorRectangle.y + cursorRectangle.height - noteScroller.height
                }
            }
        }
        Text {
            x: 8
            y: 6
            visible: note.text === ""
            text: "Note for the activity (optional)"
            color: Theme.inkFaint
            font: note.font
        }
        Connections {
            target: root.model
            function onNoteChanged() {
                if (note.text !== root.model.note) note.text = root.model.note
            }
        }
    }
    EquipmentSection {
        objectName: "equipmentSection"
        visible: root.model?.equipmentShown ?? false
        width: root.innerWidth
        model: root.model
    }
    Row {
        objectName: "statusRow"
        visible: (root.model?.statusLine ?? "") !== ""
        width: root.innerWidth
        spacing: 8
        Text {
            id: spinner
            objectName: "progress"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.model?.working ?? false
            text: "◜"
            color: Theme.lime
            font: Theme.pixel(12, Font.Black)
            RotationAnimator on rotation {
                running: spinner.visible
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }
        PopoverNote {
            objectName: "statusLine"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (spinner.visible ? spinner.width + parent.spacing : 0)
            color: Theme.inkMuted
            textFormat: Text.PlainText
            text: root.model?.statusLine ?? ""
        }
    }
    Row {
        id: keys
        objectName: "pushKeys"
        spacing: 8
        ChromeButton {
            objectName: "pushToStravaKey"
            visible: root.firstKey === PushPopover.PushToStrava
            title: "Push to Strava"
            glyph: "⇪"
            tint: Theme.lime
            onActivated: root.model.pushToAccount()
        }
        ChromeButton {
            objectName: "pushAccountKey"
            visible: root.firstKey === PushPopover.Push
            title: "Push"
            glyph: "⇪"
            tint: Theme.lime
            onActivated: root.model.pushToAccount()
        }
        StravaConnectKey {
            objectName: "stravaKey"
            visible: root.firstKey === PushPopover.StravaKey
            anchors.verticalCenter: parent.verticalCenter
            account: root.model?.account ?? null
        }
        ChromeButton {
            objectName: "viewOnStravaKey"
            visible: root.firstKey === PushPopover.ViewOnStrava
            title: "View on Strava"
            glyph: "↗"
            tint: Theme.hex(0xFC5200)
            onActivated: root.model.viewOnStrava()
        }
        ChromeButton {
            objectName: "pushToWebhookKey"
            visible: root.firstKey === PushPopover.PushToWebhook
            title: "Push to webhook"
            glyph: "⇪"
            tint: Theme.lime
            onActivated: root.model.pushToWebhook()
        }
        ChromeButton {
            id: saveKey
            objectName: "saveTcxKey"
            title: "Save TCX…"
            glyph: "↓"
            onActivated: root.saveTcxRequested()
        }
        Item {
            id: spacer
            // The flexible space: the last key stands at the right edge.
            width: {
                let used = 0
                let shown = 0
                for (let i = 0; i < keys.children.length; ++i) {
                    const child = keys.children[i]
                    if (child !== spacer && child.visible) { used += child.width; ++shown }
                }
                return Math.max(0, root.innerWidth - used - shown * keys.spacing)
            }
            height: 1
        }
        ChromeButton {
            objectName: "doneKey"
            visible: root.model?.doneOffered ?? false
            title: "Done"
            glyph: "✓"
            onActivated: root.model.done()
        }
        ChromeButton {
            objectName: "trashKey"
            visible: !(root.model?.doneOffered ?? false)
            title: "Trash"
            glyph: "✕"
            tint: root.danger
            onActivated: root.model.trash()
        }
    }
}
