import QtQuick
import Pedalwick

// A question over the dimmed window with a row of choice keys. While it is shown it holds the keyboard, over a
// sheet too: Return and Enter pick the first key, Escape the last (the cancel), and no other key or shortcut
// reaches the window behind it, except quitting; when it goes, the keyboard goes back where it was. `choices`
// is a list of {title, tint}; `chosen` reports the index of the key picked. Items given to the alert (a text
// field, a check box) sit between the informative text and the keys and take their own keys first.
FocusScope {
    id: alert

    property bool shown: false
    property string message
    property string informativeText
    property var choices: []
    property color accent: Theme.amber
    default property alias extra: extraArea.data

    signal chosen(int index)

    // The application's key handlers (gear shifts, game steering) leave the keys alone while this holds them.
    readonly property bool holdsKeys: true

    visible: shown
    Keys.onShortcutOverride: (event) => event.accepted = !event.matches(StandardKey.Quit)
    Keys.onPressed: (event) => {
        event.accepted = true
        if (alert.choices.length === 0) return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) alert.chosen(0)
        else if (event.key === Qt.Key_Escape) alert.chosen(alert.choices.length - 1)
    }

    ModalLayer {  // the dimmed window takes no clicks while the question is open, and the question its keys
        anchors.fill: parent
        content: alert
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.55)
        }
    }
    PixelBox {
        objectName: "alertBox"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        fill: Theme.panel
        border: alert.accent
        implicitHeight: column.implicitHeight

        Column {
            id: column
            width: parent.width
            padding: 22
            spacing: 12
            Text {
                objectName: "alertMessage"
                width: column.width - 2 * column.padding
                text: alert.message
                textFormat: Text.PlainText
                color: alert.accent
                font: Theme.pixel(18)
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "alertInformative"
                width: column.width - 2 * column.padding
                visible: text !== ""
                text: alert.informativeText
                textFormat: Text.PlainText
                color: Theme.inkMuted
                font: Theme.pixel(13, Font.Medium)
                wrapMode: Text.Wrap
            }
            Column {
                id: extraArea
                width: column.width - 2 * column.padding
                visible: children.length > 0
                spacing: 10
            }
            Flow {
                width: column.width - 2 * column.padding
                spacing: 12
                topPadding: 6
                Repeater {
                    model: alert.choices
                    delegate: ChoiceKey {
                        required property int index
                        required property var modelData
                        title: modelData.title
                        tint: modelData.tint
                        onActivated: alert.chosen(index)
                    }
                }
            }
        }
    }
}
