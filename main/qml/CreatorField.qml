import QtQuick
import Pedalwick

// The creator's text field: plain, on the dark panel, with a faint outline and a placeholder while empty.
// `text` follows the value it is bound to; each keystroke emits `edited` with the new text. A value that comes
// back equal to the typed text leaves the caret where it is.
Rectangle {
    id: field

    property string text
    property string placeholder
    property real size: 11
    readonly property alias input: input

    signal edited(string text)

    implicitWidth: 78
    implicitHeight: input.implicitHeight + 10
    color: Theme.panelDark
    border.color: Theme.withOpacity(Theme.ink, 0.25)
    border.width: 1

    TextInput {
        id: input
        objectName: field.objectName === "" ? "" : field.objectName + "Input"
        anchors.fill: parent
        anchors.leftMargin: 7
        anchors.rightMargin: 7
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        text: field.text
        font: Theme.pixel(field.size, Font.ExtraBold)
        color: Theme.ink
        selectByMouse: true
        onTextEdited: field.edited(text)
    }
    Text {
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text === ""
        text: field.placeholder
        textFormat: Text.PlainText
        font: input.font
        color: Theme.inkFaint
        elide: Text.ElideRight
    }
}
