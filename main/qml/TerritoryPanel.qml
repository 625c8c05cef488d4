import QtQuick
import Pedalwick

// The territory game: the board around the player with the standings, the save state and the help line over
// it, and the AUTO segment that switches the autopilot. The game lives only while the panel is shown; its
// board is loaded from the account when the panel appears and saved back as it changes and when it goes.
// Neither the board nor its lines take the mouse: the keys, the trainer and the Zwift Ride play the game.
MovablePanel {
    id: panel

    required property ContentView view
    property string panelId: "territory"
    readonly property PanelGeometryStore store: view.extraPanels.territory
    readonly property TerritoryController controller: view.extraPanels.makeTerritoryController(panel)

    objectName: "extra:territory"
    geometry: store.geometry
    customizing: view.canvas.editing
    title: "Territory"
    glyph: "◩"
    tint: Theme.lime
    baseWidth: 360
    baseHeight: 300
    resizable: true
    closable: true
    segments: ({ labels: ["AUTO"], selected: panel.controller.autopilot ? 0 : -1 })
    frameView: view
    frameKey: "extra:territory"
    contentDrawsScanlines: true
    onWrite: (state) => store.geometry = state
    onCloseClicked: view.extras.toggle("territory")
    onSegmentSelected: panel.controller.autopilot = !panel.controller.autopilot

    Item {
        width: 360
        height: 300
        clip: true
        enabled: false

        TerritoryBoard {
            objectName: "territoryBoard"
            anchors.fill: parent
            controller: panel.controller
            scanlineSpacing: panel.scanlines.spacing
            scanlineColor: panel.scanlines.color
            scanlineOffset: panel.contentTop
        }

        Column {
            id: hud
            x: 8
            y: 8
            width: parent.width - 16
            height: parent.height - 16
            spacing: 2

            // By count: a new standing changes the rows' texts instead of making every row anew.
            Repeater {
                model: panel.controller.standings.length
                Row {
                    required property int index
                    readonly property var modelData: panel.controller.standings[index] ?? {}
                    objectName: "standing" + modelData.rank
                    readonly property string name: modelData.name
                    spacing: 5
                    Text {
                        width: 10
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignRight
                        text: modelData.rank
                        textFormat: Text.PlainText
                        color: Theme.inkFaint
                        font: Theme.pixel(8, Font.Black, 0.6)
                    }
                    Rectangle {
                        width: 6
                        height: 6
                        anchors.verticalCenter: parent.verticalCenter
                        color: modelData.color
                    }
                    Text {
                        width: 34
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name
                        textFormat: Text.PlainText
                        color: modelData.isPlayer ? Theme.lime : Theme.inkMuted
                        font: Theme.pixel(8, Font.Black, 0.6)
                    }
                    Text {
                        width: 44
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignRight
                        text: modelData.cells
                        textFormat: Text.PlainText
                        color: modelData.isPlayer ? Theme.lime : Theme.ink
                        font: Theme.pixel(8, Font.Black, 0.6)
                    }
                }
            }
        }

        Column {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
            spacing: 2
            Text {
                objectName: "territorySync"
                text: panel.controller.syncLine
                textFormat: Text.PlainText
                color: Theme.inkFaint
                font: Theme.pixel(7, Font.ExtraBold, 1)
            }
            Text {
                objectName: "territoryHelp"
                text: panel.controller.helpLine
                textFormat: Text.PlainText
                color: Theme.inkFaint
                font: Theme.pixel(7, Font.ExtraBold, 1)
            }
        }
    }
}
