import QtQuick
import Pedalwick

// An extra panel whose content is still to come (the landscape scene, the territory game): its closable frame
// with the kind's title and glyph, placed where its store remembers.
MovablePanel {
    id: panel

    required property ContentView view
    required property string panelId
    readonly property var store: panelId === "territory" ? view.extraPanels.territory : view.extraPanels.landscape

    objectName: "extra:" + panelId
    geometry: store.geometry
    customizing: view.canvas.editing
    title: view.extras.title(panelId)
    glyph: view.extras.glyph(panelId)
    tint: Theme.violet
    fixedSize: true
    closable: true
    frameView: view
    frameKey: "extra:" + panelId
    onWrite: (state) => store.geometry = state
    onCloseClicked: view.extras.toggle(panelId)

    Text {
        anchors.centerIn: parent
        text: panel.glyph
        color: Theme.withOpacity(Theme.violet, 0.7)
        font.family: Theme.fontFamily
        font.pixelSize: 34
        font.weight: Font.Black
    }
}
