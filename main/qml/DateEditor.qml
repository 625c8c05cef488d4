import QtQuick
import Pedalwick

// A day as "yyyy-MM-dd" in one field: digits type over the date's figures, and the arrow keys Up and Down or
// the mouse wheel step the year, month or day under the cursor. Whatever the field holds, typed or shown again,
// is handed on with `edited`; Return or leaving the field shows the day in hand again.
Rectangle {
    id: field

    // The day shown, "yyyy-MM-dd".
    property string date
    signal edited(string text)
    // field: 0 year, 1 month, 2 day
    signal stepped(int field, int delta)

    function fieldAt(position) { return position < 5 ? 0 : position < 8 ? 1 : 2 }
    // Shows the day in hand, the cursor staying on the figure it was on.
    function showDate() {
        const cursor = input.cursorPosition
        input.text = date
        input.cursorPosition = cursor
    }

    implicitWidth: input.implicitWidth + 12
    implicitHeight: input.implicitHeight + 12
    color: Theme.panelDark

    onDateChanged: showDate()
    Component.onCompleted: input.text = date

    TextInput {
        id: input
        objectName: field.objectName + "Input"
        x: 6
        y: 6
        inputMask: "9999-99-99"
        color: Theme.ink
        selectByMouse: true
        selectionColor: Theme.withOpacity(Theme.cyan, 0.5)
        font: Theme.pixel(10, Font.ExtraBold)
        onTextChanged: field.edited(text)
        onEditingFinished: field.showDate()
        onActiveFocusChanged: if (!activeFocus) field.showDate()
        Keys.onUpPressed: field.stepped(field.fieldAt(cursorPosition), 1)
        Keys.onDownPressed: field.stepped(field.fieldAt(cursorPosition), -1)
    }
    WheelHandler {
        onWheel: (event) => {
            const position = input.positionAt(point.position.x - input.x, point.position.y - input.y)
            field.stepped(field.fieldAt(position), event.angleDelta.y > 0 ? 1 : -1)
        }
    }
}
