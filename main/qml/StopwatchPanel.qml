import QtQuick
import Pedalwick

// The stopwatch: minutes, seconds and hundredths, a start/stop key and a reset key, apart from any workout.
// The count lives only while the panel is shown. The time is cyan with a cyan glow behind its letters; the
// hundredths are a text of their own with their own glow, so that while the watch runs only they are drawn anew
// 30 times a second; the rest changes once a second.
MovablePanel {
    id: panel

    required property ContentView view
    property string panelId: "stopwatch"
    readonly property Stopwatch watch: view.extraPanels.makeStopwatch(panel)

    objectName: "extra:stopwatch"
    geometry: ({ x: 0.5, y: 0.5, scaleX: 1, scaleY: 1, minimized: false })
    customizing: view.canvas.editing
    title: "Stopwatch"
    glyph: "◷"
    tint: Theme.cyan
    baseWidth: 240
    baseHeight: 150
    closable: true
    frameView: view
    frameKey: "extra:stopwatch"
    onWrite: (state) => geometry = state
    onCloseClicked: view.extras.toggle("stopwatch")

    Column {
        width: parent.width
        padding: 12
        spacing: 12

        Row {
            objectName: "stopwatchTime"
            // The whole text, for tests and readers.
            readonly property string text: panel.watch.text
            Text {
                text: panel.watch.text.slice(0, -2)
                textFormat: Text.PlainText
                color: Theme.cyan
                font: Theme.pixel(30, Font.Black, 1)
                Phosphor { glow: Theme.cyan; radius: 8 }
            }
            Text {
                text: panel.watch.text.slice(-2)
                textFormat: Text.PlainText
                color: Theme.cyan
                font: Theme.pixel(30, Font.Black, 1)
                Phosphor { glow: Theme.cyan; radius: 8 }
            }
        }
        Row {
            spacing: 8
            ChromeButton {
                objectName: "stopwatchToggle"
                title: panel.watch.running ? "Stop" : "Start"
                glyph: panel.watch.running ? "■" : "▶"
                tint: panel.watch.running ? Theme.amber : Theme.lime
                onActivated: panel.watch.toggle()
            }
            ChromeButton {
                objectName: "stopwatchReset"
                title: "Reset"
                glyph: "↺"
                onActivated: panel.watch.reset()
            }
        }
    }
}
