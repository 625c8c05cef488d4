import QtQuick
import QtQuick.Controls
import Pedalwick

// The rider's FTP in watts: shows the stored value (or "—" when none), commits what is typed when editing ends.
Rectangle {
    id: field

    property string value
    signal committed(string text)

    implicitWidth: input.width + 12
    implicitHeight: input.implicitHeight + 6
    color: Theme.panelDark
    border.width: 1
    border.color: Theme.withOpacity(Theme.ink, 0.25)

    // A tip still waiting to show when the popover closes has no window to open in.
    ToolTip.visible: hover.hovered && Window.window !== null
    ToolTip.delay: 600
    ToolTip.text: "Your FTP in watts, for Zwift .zwo plans. FTP tests fill it in."

    onValueChanged: input.text = value

    TextInput {
        id: input
        objectName: "ftpInput"
        x: 6
        y: 3
        width: 44
        text: field.value
        horizontalAlignment: TextInput.AlignRight
        color: Theme.ink
        selectByMouse: true
        font.family: Theme.fontFamily
        font.pixelSize: 10
        font.weight: Font.ExtraBold
        validator: RegularExpressionValidator { regularExpression: /-?[0-9]{0,9}/ }
        onEditingFinished: {
            field.committed(text)
            text = field.value  // what the setting holds now
        }
    }
    Text {
        anchors.fill: input
        visible: input.text === "" && !input.activeFocus
        text: "—"
        horizontalAlignment: Text.AlignRight
        color: Theme.inkFaint
        font: input.font
    }
    HoverHandler {
        id: hover
    }
}
