import QtQuick
import Pedalwick

// Race day: the rider's next race and the days to it ("T-3", "TODAY", "T+1"), with an editor for its name and
// day. The race and the panel's place are the store's; whether the editor is open and its draft live only while
// the panel is shown.
MovablePanel {
    id: panel

    required property ContentView view
    property string panelId: "countdown"
    readonly property RaceCountdownStore store: view.extraPanels.countdown
    readonly property RaceCountdownEditor editor: view.extraPanels.makeCountdownEditor(panel)
    readonly property color dayColour: editor.dayTone === "amber" ? Theme.amber : Theme.lime

    objectName: "extra:countdown"
    geometry: store.geometry
    customizing: view.canvas.editing
    title: "Race Day"
    glyph: "⚑"
    tint: Theme.amber
    baseWidth: 260
    baseHeight: 150
    closable: true
    frameView: view
    frameKey: "extra:countdown"
    onWrite: (state) => store.geometry = state
    onCloseClicked: view.extras.toggle("countdown")

    Column {
        width: parent.width
        padding: 12
        spacing: 8

        // The readout.
        Text {
            objectName: "countdownName"
            visible: !panel.editor.showsEditor
            width: parent.width - 24
            text: panel.editor.nameText
            textFormat: Text.PlainText
            color: Theme.inkFaint
            font: Theme.pixel(10, Font.ExtraBold, 1.4)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "countdownDays"
            visible: !panel.editor.showsEditor && text !== ""
            text: panel.editor.dayText
            textFormat: Text.PlainText
            color: panel.dayColour
            font: Theme.pixel(26, Font.Black, 1)
            Phosphor { glow: panel.dayColour; radius: 8 }
        }
        ChromeButton {
            objectName: "countdownEdit"
            visible: !panel.editor.showsEditor
            title: "Edit"
            glyph: "✎"
            onActivated: panel.editor.edit()
        }

        // The editor.
        PanelTextField {
            objectName: "countdownNameField"
            visible: panel.editor.showsEditor
            width: parent.width - 24
            placeholder: "Race name"
            text: panel.editor.draftName
            onTextChanged: panel.editor.draftName = text
        }
        DateEditor {
            objectName: "countdownDate"
            visible: panel.editor.showsEditor
            date: panel.editor.draftDateText
            onEdited: (text) => panel.editor.setDraftDateText(text)
            onStepped: (field, delta) => panel.editor.stepDraftDate(field, delta)
        }
        Row {
            visible: panel.editor.showsEditor
            spacing: 8
            ChromeButton {
                objectName: "countdownSave"
                title: "Save"
                glyph: "✓"
                tint: Theme.lime
                onActivated: panel.editor.save()
            }
            ChromeButton {
                objectName: "countdownClear"
                visible: panel.editor.canClear
                title: "Clear"
                glyph: "↺"
                onActivated: panel.editor.clear()
            }
        }
    }
}
