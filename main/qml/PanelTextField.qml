import QtQuick
import Pedalwick

// A plain one-line text field of a panel: ink on the dark panel colour, the placeholder in faint ink while it
// is empty. `submitted` comes with Return.
Rectangle {
    id: field

    property alias text: input.text
    property alias input: input
    property string placeholder
    property int pixelSize: 10
    signal submitted()

    implicitWidth: 120
    implicitHeight: input.implicitHeight + 12
    color: Theme.panelDark

    TextInput {
        id: input
        objectName: field.objectName + "Input"
        x: 6
        y: 6
        width: field.width - 12
        clip: true
        color: Theme.ink
        selectByMouse: true
        selectionColor: Theme.withOpacity(Theme.cyan, 0.5)
        font: Theme.pixel(field.pixelSize, Font.ExtraBold)
        onAccepted: field.submitted()
    }
    Text {
        anchors.fill: input
        visible: input.text === ""
        text: field.placeholder
        textFormat: Text.PlainText
        color: Theme.inkFaint
        elide: Text.ElideRight
        font: input.font
    }
}
