import QtQuick
import Pedalwick

// The box of every panel and every piece of chrome. Back to front: a hard black shadow (0.65, offset right
// and down, no blur), the flat fill, the content, the bevel, the border drawn inside the bounds.
// The box takes the size of its content unless given one.
Item {
    id: box

    property color fill: Theme.panel
    property color border: Theme.ink
    property real borderWidth: 2
    property real shadowOffset: 4
    property bool bevel: true
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.x + holder.childrenRect.width
    implicitHeight: holder.childrenRect.y + holder.childrenRect.height

    Rectangle {
        x: box.shadowOffset
        y: box.shadowOffset
        width: box.width
        height: box.height
        color: Qt.rgba(0, 0, 0, 0.65)
    }
    Rectangle {
        anchors.fill: parent
        color: box.fill
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    BevelEdges {
        anchors.fill: parent
        visible: box.bevel
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: box.borderWidth
        border.color: box.border
    }
}
