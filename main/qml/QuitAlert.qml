import QtQuick
import Pedalwick

// The question before a quit that would lose a workout, over a dimmed window; Escape answers Cancel.
Item {
    id: alert

    required property ContentView view
    readonly property QuitConfirmation confirmation: view.quitConfirmation

    visible: confirmation.asking

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
        TapHandler {}  // the dimmed window takes no clicks while the question is open
    }
    PixelBox {
        id: box
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        fill: Theme.panel
        border: Theme.amber
        implicitHeight: column.implicitHeight

        Column {
            id: column
            width: parent.width
            padding: 22
            spacing: 12
            Text {
                width: column.width - 2 * column.padding
                text: alert.confirmation.message
                color: Theme.amber
                font: Theme.pixel(18)
                wrapMode: Text.Wrap
            }
            Text {
                width: column.width - 2 * column.padding
                text: alert.confirmation.informativeText
                color: Theme.inkMuted
                font: Theme.pixel(13, Font.Medium)
                wrapMode: Text.Wrap
            }
            Flow {
                width: column.width - 2 * column.padding
                spacing: 12
                topPadding: 6
                ChoiceKey {
                    title: alert.confirmation.firstButton
                    tint: Theme.lime
                    onActivated: alert.confirmation.choose(0)
                }
                ChoiceKey {
                    title: alert.confirmation.secondButton
                    tint: Theme.magenta
                    onActivated: alert.confirmation.choose(1)
                }
                ChoiceKey {
                    title: alert.confirmation.thirdButton
                    tint: Theme.ink
                    onActivated: alert.confirmation.choose(2)
                }
            }
        }
    }
    FrameReport {
        view: alert.view
        target: alert
        key: "quitAlert"
    }
    Shortcut {
        sequence: "Escape"
        enabled: alert.visible
        onActivated: alert.confirmation.choose(2)
    }
}
