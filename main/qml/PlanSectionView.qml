import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Pedalwick

// The plan part of the workout and stop popovers: the heading with the FTP field, the built-in FTP tests that
// fit, the library's plan files with their start, edit and delete keys, "Open…" and the last plan problem.
Column {
    id: root

    property PlanSection section: null
    property string heading

    spacing: 8

    Item {
        width: root.width
        height: Math.max(title.implicitHeight, ftpRow.implicitHeight)
        PopoverHeading {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            text: root.heading
        }
        Row {
            id: ftpRow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            PopoverHeading {
                anchors.verticalCenter: parent.verticalCenter
                text: "FTP"
            }
            FtpField {
                objectName: "ftpField"
                anchors.verticalCenter: parent.verticalCenter
                value: root.section?.ftpText ?? ""
                onCommitted: (text) => root.section?.commitFtp(text)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "W"
                color: Theme.inkFaint
                font.family: Theme.fontFamily
                font.pixelSize: 9
                font.weight: Font.Black
            }
        }
    }

    Repeater {
        model: root.section?.builtins ?? null
        delegate: ChromeButton {
            required property int index
            required property string name
            required property bool fits
            visible: fits
            title: name
            glyph: "▲"
            tint: Theme.amber
            onActivated: root.section.startBuiltin(index)
        }
    }

    Repeater {
        model: root.section?.files ?? null
        delegate: Row {
            id: fileRow
            required property string path
            required property string title
            required property bool editable
            required property bool deletable
            spacing: 6
            // A long name is cut with "…" so that the row's keys stay inside the popover; the tip holds it whole.
            ChromeButton {
                id: planKey
                anchors.verticalCenter: parent.verticalCenter
                maximumWidth: root.width - (editKey.visible ? editKey.width + fileRow.spacing : 0)
                              - (deleteKey.visible ? deleteKey.width + fileRow.spacing : 0)
                title: fileRow.title
                glyph: "▦"
                tint: Theme.amber
                onActivated: root.section.startFile(fileRow.path)
                PlainToolTip {
                    objectName: "planFileTip"
                    // A tip still waiting to show when the popover closes has no window to open in.
                    visible: planKey.hovering && planKey.Window.window !== null
                    delay: 600
                    text: fileRow.title
                }
            }
            ChromeButton {
                id: editKey
                anchors.verticalCenter: parent.verticalCenter
                visible: fileRow.editable
                title: "✎"
                onActivated: root.section.edit(fileRow.path)
                // A tip still waiting to show when the popover closes has no window to open in.
                ToolTip.visible: editKey.hovering && Window.window !== null
                ToolTip.delay: 600
                ToolTip.text: "Edit in the workout creator"
            }
            ChromeButton {
                id: deleteKey
                anchors.verticalCenter: parent.verticalCenter
                visible: fileRow.deletable
                title: "✕"
                onActivated: root.section.askDelete(fileRow.path)
                // A tip still waiting to show when the popover closes has no window to open in.
                ToolTip.visible: deleteKey.hovering && Window.window !== null
                ToolTip.delay: 600
                ToolTip.text: "Delete"
            }
        }
    }

    PopoverNote {
        width: root.width
        visible: !(root.section?.hasFiles ?? false)
        text: root.section?.emptyText ?? ""
    }

    ChromeButton {
        title: "Open…"
        glyph: "▸"
        onActivated: openDialog.open()
    }

    PopoverNote {
        objectName: "planError"
        width: root.width
        visible: text !== ""
        text: root.section?.error ?? ""
        color: Theme.hex(0xFF4B4B)
    }

    FileDialog {
        id: openDialog
        title: "Open a plan"
        fileMode: FileDialog.OpenFile
        // Any letter case, as the library lists them (B.JSON, Ride.Zwo).
        nameFilters: ["Plan files (*.[jJ][sS][oO][nN] *.[zZ][wW][oO])", "Plan JSON (*.[jJ][sS][oO][nN])",
                      "Zwift workouts (*.[zZ][wW][oO])"]
        currentFolder: root.section?.folder ?? ""
        onAccepted: root.section?.openFile(selectedFile)
    }
}
