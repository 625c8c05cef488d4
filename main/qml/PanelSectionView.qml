import QtQuick
import Pedalwick

// One collapsible list of a panel's sections drop-down: a header that opens and closes it and, when open,
// up to eight rows at a time that keep the current row in the middle.
Column {
    id: sectionView

    // {id, title, summary, rows: [{id, label, value, state: "plain" | "done" | "current"}]}
    property var section: ({ id: "", title: "", summary: "", rows: [] })
    property color tint: Theme.cyan
    property bool isOpen: false
    signal toggle()

    readonly property int rowHeight: 17
    readonly property var rows: section && section.rows ? section.rows : []
    readonly property int currentRow: {
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].state === "current") return i
        }
        return -1
    }
    readonly property var currentRowId: currentRow >= 0 ? rows[currentRow].id : undefined

    width: 216
    spacing: 0

    Item {
        id: header
        objectName: "sectionHeader"
        width: parent.width
        height: headerRow.implicitHeight + 8

        Row {
            id: headerRow
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 5
            Text {
                objectName: "sectionMarker"
                text: sectionView.isOpen ? "▾" : "▸"
                textFormat: Text.PlainText
                font: Theme.pixel(9, Font.Black)
                color: sectionView.tint
            }
            Text {
                text: String(sectionView.section.title || "").toUpperCase()
                textFormat: Text.PlainText
                font: Theme.pixel(9, Font.Black, 1.4)
                color: Theme.ink
            }
        }
        Text {
            visible: text.length > 0
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: String(sectionView.section.summary || "").toUpperCase()
            textFormat: Text.PlainText
            font: Theme.pixel(9, Font.ExtraBold, 1)
            color: Theme.inkMuted
        }
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            grabPermissions: PointerHandler.TakeOverForbidden
            onTapped: sectionView.toggle()
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    Item {
        objectName: "sectionRows"
        visible: sectionView.isOpen
        width: parent.width
        height: visible ? Math.min(sectionView.rows.length, 8) * sectionView.rowHeight + 4 : 0

        ListView {
            id: list
            objectName: "sectionList"
            anchors.fill: parent
            clip: true
            interactive: sectionView.rows.length > 8
            boundsBehavior: Flickable.StopAtBounds
            model: sectionView.rows
            delegate: Rectangle {
                required property var modelData
                readonly property bool current: modelData.state === "current"
                readonly property color ink: current ? Theme.panelDark
                                                     : modelData.state === "done" ? Theme.inkFaint : Theme.ink
                width: list.width
                height: sectionView.rowHeight
                color: current ? sectionView.tint : "transparent"
                Text {
                    id: marker
                    x: 8
                    width: 9
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.state === "done" ? "✓" : parent.current ? "▶" : "·"
                    textFormat: Text.PlainText
                    font: Theme.pixel(9, Font.ExtraBold, 0.8)
                    color: parent.ink
                }
                Text {
                    anchors { left: marker.right; leftMargin: 6; right: valueText.left; rightMargin: 4 }
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(modelData.label).toUpperCase()
                    textFormat: Text.PlainText
                    font: Theme.pixel(9, Font.ExtraBold, 0.8)
                    color: parent.ink
                    elide: Text.ElideRight
                }
                Text {
                    id: valueText
                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    text: String(modelData.value).toUpperCase()
                    textFormat: Text.PlainText
                    font: Theme.pixel(9, Font.ExtraBold, 0.8)
                    color: parent.ink
                }
            }
        }
        Rectangle {
            objectName: "sectionScrollIndicator"
            visible: sectionView.rows.length > 8
            anchors.right: parent.right
            width: 2
            y: list.visibleArea.yPosition * parent.height
            height: list.visibleArea.heightRatio * parent.height
            color: Theme.inkMuted
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 1
            color: Theme.withOpacity(sectionView.tint, 0.5)
        }
    }

    function centreCurrentRow() {
        if (currentRow < 0 || !isOpen) return
        list.positionViewAtIndex(currentRow, ListView.Center)
    }
    onCurrentRowIdChanged: centreCurrentRow()
    onIsOpenChanged: centreCurrentRow()
}
