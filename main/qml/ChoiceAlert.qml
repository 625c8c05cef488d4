import QtQuick
import Pedalwick

// A question over the dimmed window with a row of choice keys; Escape picks the last key (the cancel).
// `choices` is a list of {title, tint}; `chosen` reports the index of the key picked. Items given to the
// alert (a text field, a check box) sit between the informative text and the keys.
Item {
    id: alert

    property bool shown: false
    property string message
    property string informativeText
    property var choices: []
    property color accent: Theme.amber
    default property alias extra: extraArea.data

    signal chosen(int index)

    visible: shown

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
        TapHandler {}  // the dimmed window takes no clicks while the question is open
    }
    PixelBox {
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
                width: column.width - 2 * column.padding
                text: alert.message
                color: alert.accent
                font: Theme.pixel(18)
                wrapMode: Text.Wrap
            }
            Text {
                width: column.width - 2 * column.padding
                visible: text !== ""
                text: alert.informativeText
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
    Shortcut {
        sequence: "Escape"
        enabled: alert.visible && alert.choices.length > 0
        onActivated: alert.chosen(alert.choices.length - 1)
    }
}
