import QtQuick
import Pedalwick

// A row of the account step's checklist: "✓" (lime) when done, else "○", the title in capitals with an
// optional detail line under it, and at the trailing edge the row's key, if any (given as the row's child).
Item {
    id: row

    property string title
    property bool done: false
    property string detail
    default property alias action: actionArea.data

    implicitHeight: Math.max(mark.implicitHeight, texts.implicitHeight, actionArea.childrenRect.height)

    Text {
        id: mark
        anchors.verticalCenter: parent.verticalCenter
        text: row.done ? "✓" : "○"
        textFormat: Text.PlainText
        color: row.done ? Theme.lime : Theme.inkFaint
        font: Theme.pixel(12, Font.Black)
    }
    Column {
        id: texts
        anchors.verticalCenter: parent.verticalCenter
        x: mark.width + 10
        width: actionArea.x - x - 10
        spacing: 2
        Text {
            width: parent.width
            text: row.title.toUpperCase()
            textFormat: Text.PlainText
            color: Theme.ink
            font: Theme.pixel(10, Font.ExtraBold, 1)
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: row.detail !== ""
            text: row.detail
            color: Theme.inkMuted
            font.pixelSize: 12
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
    Item {
        id: actionArea
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        width: childrenRect.width
        height: childrenRect.height
    }
}
