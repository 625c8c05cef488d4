import QtQuick
import QtQuick.Controls
import Pedalwick

// The free-floating box of keys: dragged by its grip anywhere on the canvas and turned between a row and a
// column by its turn key. Its place is stored as fractions of the free room (the canvas less the toolbar),
// so a toolbar against an edge stays there when the window or the toolbar changes size. The keys go in as
// children (or inside a child that sets `keyGroup`, as the main window's keys do); with the head (grip and turn
// key) first, they lie in one row or one column, and only when that would run past the canvas do they wrap
// onto further rows or columns, so every key stays reachable. Lay the toolbar over its canvas (anchors.fill)
// and give `place`.
Item {
    id: toolbar

    property ToolbarPlace place: null
    default property alias keys: keyArea.data
    readonly property bool vertical: place ? place.vertical : false
    // The running drag's translation; zero while no drag runs.
    property size drag: Qt.size(0, 0)
    readonly property size room: ChromeTools.toolbarRoom(Qt.size(width, height), Qt.size(box.width, box.height))
    readonly property point offset: ChromeTools.toolbarOffset(place ? place.x : 0, place ? place.y : 0, room, drag)
    // Where the toolbar lies at its default place (the top left, as a row; wrapped or not), in its parent's
    // coordinates, with its shadow and 4 points of air; empty at any other place. Panels keep clear of it.
    readonly property rect band: place && place.x === 0 && place.y === 0 && !place.vertical
                                 ? Qt.rect(x, y, box.width + box.shadowOffset + 4, box.height + box.shadowOffset + 4)
                                 : Qt.rect(0, 0, 0, 0)
    // The items in their order: the head, then every shown key.
    readonly property var items: {
        const all = [head]
        for (let i = 0; i < keyArea.children.length; ++i) {
            const child = keyArea.children[i]
            const keys = child.keyGroup === true ? child.children : [child]
            for (let k = 0; k < keys.length; ++k) {
                if (keys[k].visible) all.push(keys[k])
            }
        }
        return all
    }
    readonly property var arrangement: ChromeTools.toolbarArrangement(items.map(item => Qt.size(item.width, item.height)),
                                                                      vertical ? height - 16 : width - 16, vertical)

    // The keys lie in the key area (or a group inside it), which sits at the arrangement's origin like the head.
    onArrangementChanged: {
        const positions = arrangement.positions
        for (let i = 0; i < items.length && i < positions.length; ++i) {
            items[i].x = positions[i].x
            items[i].y = positions[i].y
        }
    }
    PixelBox {
        id: box
        objectName: "toolbarBox"
        x: toolbar.offset.x
        y: toolbar.offset.y
        width: layout.width + 16
        height: layout.height + 16
        fill: Theme.withOpacity(Theme.panelDark, 0.94)
        border: Theme.withOpacity(Theme.ink, 0.3)
        borderWidth: 2
        shadowOffset: 4
        bevel: false

        Item {
            id: layout
            x: 8
            y: 8
            width: toolbar.arrangement.size.width
            height: toolbar.arrangement.size.height

            Row {
                id: head
                objectName: "toolbarHead"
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
            Item {
                id: keyArea
            }
        }
    }
}
