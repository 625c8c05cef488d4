import QtQuick
import QtQuick.Controls
import Pedalwick

// The free-floating box of keys: dragged by its grip anywhere on the canvas and turned between a row and a
// column by its turn key. Its place is stored as fractions of the free room (the canvas less the toolbar),
// so a toolbar against an edge stays there when the window or the toolbar changes size. The keys go in as
// children; they are laid out as one row or one column with the head. Lay the toolbar over its canvas
// (anchors.fill) and give `place`.
Item {
    id: toolbar

    property ToolbarPlace place: null
    default property alias keys: keyGrid.data
    readonly property bool vertical: place ? place.vertical : false
    // The running drag's translation; zero while no drag runs.
    property size drag: Qt.size(0, 0)
    readonly property size room: ChromeTools.toolbarRoom(Qt.size(width, height), Qt.size(box.width, box.height))
    readonly property point offset: ChromeTools.toolbarOffset(place ? place.x : 0, place ? place.y : 0, room, drag)

    PixelBox {
        id: box
        objectName: "toolbarBox"
        x: toolbar.offset.x
        y: toolbar.offset.y
        width: layout.implicitWidth + 16
        height: layout.implicitHeight + 16
        fill: Theme.withOpacity(Theme.panelDark, 0.94)
        border: Theme.withOpacity(Theme.ink, 0.3)
        borderWidth: 2
        shadowOffset: 4
        bevel: false

        Grid {
            id: layout
            x: 8
            y: 8
            // Only the columns change with the orientation: a grid whose rows and columns change one after the
            // other would pass through a shape too small for its items.
            columns: toolbar.vertical ? 1 : 2
            spacing: toolbar.vertical ? 8 : 10
            verticalItemAlignment: Grid.AlignVCenter
            horizontalItemAlignment: Grid.AlignLeft

            Row {
                id: head
                spacing: 6
                Item {
                    id: grip
                    objectName: "toolbarGrip"
                    width: gripRow.implicitWidth
                    height: gripRow.implicitHeight + 8
                    Row {
                        id: gripRow
                        y: 4
                        spacing: 6
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "⣿"
                            color: Theme.inkMuted
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.Black
                        }
                        Wordmark {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 13
                        }
                    }
                    HoverHandler {
                        id: gripHover
                        cursorShape: Qt.OpenHandCursor
                    }
                    DragHandler {
                        id: gripDrag
                        target: null
                        dragThreshold: 10
                        property bool cancelled: false
                        property size last: Qt.size(0, 0)
                        onActiveChanged: {
                            if (active) {
                                cancelled = false
                                return
                            }
                            if (!cancelled && toolbar.place) toolbar.place.dragEnded(last, toolbar.room)
                            last = Qt.size(0, 0)
                            toolbar.drag = Qt.size(0, 0)
                        }
                        onTranslationChanged: {
                            if (!active) return
                            last = Qt.size(translation.x, translation.y)
                            toolbar.drag = last
                        }
                        onCanceled: cancelled = true
                    }
                    ToolTip.visible: gripHover.hovered && !gripDrag.active
                    ToolTip.delay: 500
                    ToolTip.text: "Drag to move the toolbar"
                }
                ToolbarTurnKey {
                    objectName: "toolbarTurnKey"
                    anchors.verticalCenter: parent.verticalCenter
                    vertical: toolbar.vertical
                    onActivated: if (toolbar.place) toolbar.place.turn()
                }
            }
            Grid {
                id: keyGrid
                columns: toolbar.vertical ? 1 : Math.max(children.length, 1)
                spacing: toolbar.vertical ? 8 : 10
                verticalItemAlignment: Grid.AlignVCenter
                horizontalItemAlignment: Grid.AlignLeft
            }
        }
    }
}
