import QtQuick
import Pedalwick

// The panel canvas: back to front its background, the no-signal notice, one movable frame per expanded
// built-in panel, the chips placed on the canvas, the chip being dragged, the extra panels, and over them the
// bottom bar of chips. What goes where is `view.canvas`'s; every lasting change goes to the layout and extras
// stores through it. The frames report where they lie, so that in overlay mode clicks reach the window there.
Item {
    id: canvasView

    required property ContentView view
    readonly property var canvas: view.canvas
    readonly property var extras: view.extras
    readonly property bool editing: canvas.editing
    readonly property bool customizing: view.layout.customizing

    // The extra panels, in the order they are drawn.
    readonly property var extraPanelOrder: ["countdown", "whiteboard", "webPage", "stopwatch", "landscape",
                                            "territory"]

    function measure() { canvas.canvasSize = Qt.size(width, height) }
    onWidthChanged: measure()
    onHeightChanged: measure()
    Component.onCompleted: measure()

    // Back to front: black at 0.55, a grid every 16 points (magenta while customizing, else cyan), scanlines
    // every 4 points and a 2-point border inside the edge; one image, drawn again only on a resize or when
    // customizing starts or ends.
    Backdrop {
        id: background
        objectName: "canvasBackground"
        anchors.fill: parent
        visible: !canvasView.view.transparent
        topColor: Qt.rgba(0, 0, 0, 0.55)
        bottomColor: Qt.rgba(0, 0, 0, 0.55)
        gridStep: 16
        gridColor: Theme.withOpacity(canvasView.customizing ? Theme.magenta : Theme.cyan, 0.14)
        scanlineSpacing: 4
        scanlineOpacity: 0.14
        borderWidth: 2
        borderColor: canvasView.customizing ? Theme.magenta : Theme.withOpacity(Theme.ink, 0.22)
    }

    Column {
        objectName: "canvasEmptyState"
        anchors.centerIn: parent
        spacing: 8
        visible: !canvasView.view.transparent && canvasView.canvas.empty
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "◎ NO SIGNAL"
            color: Theme.magenta
            font.family: Theme.fontFamily
            font.pixelSize: 17
            font.weight: Font.Black
            font.letterSpacing: 4
            Phosphor { glow: Theme.magenta; radius: 9 }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "CONNECT A SENSOR"
            color: Theme.inkFaint
            font.family: Theme.fontFamily
            font.pixelSize: 10
            font.weight: Font.ExtraBold
            font.letterSpacing: 1.6
        }
    }

    // One frame and one canvas chip per built-in panel kind; each shows only while its panel is in that layer.
    Repeater {
        id: builtIn
        model: canvasView.view.panels
        delegate: Item {
            id: entry
            required property int index
            required property string panelId
            required property string glyph
            required property color tint
            required property var title
            required property var value
            required property var unit
            required property var detail
            required property var detailAlert
            required property var progress
            required property var clock
            required property var toggle
            required property bool hasNudge
            required property var segments
            required property var peek
            required property var sections
            readonly property string layerName: canvasView.canvas.layers[panelId] || ""
            readonly property var state: canvasView.canvas.states[panelId]

            anchors.fill: parent

            MovablePanel {
                id: frame
                objectName: "panel:" + entry.panelId
                anchors.fill: parent
                visible: entry.layerName === "panel"
                geometry: entry.state
                customizing: canvasView.editing
                title: entry.title || ""
                glyph: entry.glyph
                tint: entry.tint
                fixedSize: true
                resizable: true
                minimizable: true
                removable: true
                closable: false
                toggle: entry.toggle
                hasNudge: entry.hasNudge
                segments: entry.segments
                peek: entry.peek
                sections: entry.sections || []
                frameView: canvasView.view
                frameKey: "panel:" + entry.panelId
                onWrite: (state) => canvasView.canvas.setPanelState(entry.panelId, state)
                onRemoveClicked: canvasView.canvas.remove(entry.panelId)
                onToggleClicked: canvasView.view.panels.toggle(entry.index)
                onNudged: (direction) => canvasView.view.panels.nudge(entry.index, direction)
                onSegmentSelected: (i) => canvasView.view.panels.selectSegment(entry.index, i)
                onPeekHold: (held) => canvasView.view.panels.peekHold(entry.index, held)
                PanelReadout {
                    anchors.fill: parent
                    value: entry.value || ""
                    unit: entry.unit || ""
                    detail: entry.detail || ""
                    detailAlert: entry.detailAlert === true
                    progress: entry.progress
                    clock: entry.clock
                    tint: entry.tint
                }
            }

            // The chip on the canvas: at its place, or under the pointer while it is dragged.
            CanvasChip {
                id: canvasChip
                objectName: "canvasChip:" + entry.panelId
                readonly property bool dragged: entry.layerName === "draggedChip"
                parent: chipLayer
                canvas: canvasView.canvas
                entry: entry
                dragSpace: canvasView
                visible: entry.layerName === "placedChip" || dragged
                x: (dragged ? canvasView.canvas.dragLocation.x : (entry.state.chipX || 0) * canvasView.width) - width / 2
                y: (dragged ? canvasView.canvas.dragLocation.y : (entry.state.chipY || 0) * canvasView.height) - height / 2
                z: dragged ? 2 : 1
            }
            // The chip in the bottom bar. A chip dragged out of the bar keeps its place there, unseen, until the
            // drag ends, so that the drag goes on while the canvas chip follows the pointer.
            CanvasChip {
                id: barChip
                objectName: "barChip:" + entry.panelId
                parent: barRow
                canvas: canvasView.canvas
                entry: entry
                dragSpace: canvasView
                visible: entry.layerName === "barChip" || dragging
                opacity: dragging ? 0 : 1
            }
        }
    }

    // The chips placed on the canvas, and over them the one being dragged, above every panel's frame.
    Item {
        id: chipLayer
        anchors.fill: parent
        z: 2
    }

    // The extra panels: each one is made when it is switched on and goes, with everything it kept only for
    // itself, when it is switched off. A panel's file is loaded only then, so the web engine starts only with
    // the web page and landscape panels.
    Repeater {
        model: canvasView.extraPanelOrder
        delegate: Loader {
            id: extra
            required property string modelData
            readonly property bool shown: canvasView.extras.visible.includes(modelData)
            readonly property string file: ({ whiteboard: "WhiteboardPanel.qml", countdown: "RaceCountdownPanel.qml",
                                               webPage: "WebPagePanel.qml", stopwatch: "StopwatchPanel.qml",
                                               landscape: "LandscapePanel.qml", territory: "TerritoryPanel.qml" })[modelData]
            function follow() {
                if (shown) setSource(file, { view: canvasView.view, panelId: modelData })
                else source = ""
            }
            anchors.fill: parent
            z: 3
            onShownChanged: follow()
            Component.onCompleted: follow()
        }
    }

    // One line at the bottom, over the panels and above the chip bar: the running or pending workout is not
    // being kept on disk and why, a finished workout's journal cannot be removed and why, or a workout journal
    // could not be read. Shown also in overlay mode.
    Rectangle {
        objectName: "journalNotice"
        readonly property string text: canvasView.view.sensors?.journalNotice ?? ""
        visible: text !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: (barRow.visible ? barRow.y - 6 : canvasView.height - 8) - height
        z: 5
        width: Math.min(noticeText.implicitWidth + 16, canvasView.width - 16)
        height: noticeText.implicitHeight + 8
        color: Qt.rgba(0, 0, 0, 0.8)
        border.width: 1
        border.color: Theme.amber
        Text {
            id: noticeText
            objectName: "journalNoticeText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 16)
            text: parent.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.amber
            font: Theme.pixel(10, Font.ExtraBold, 1)
        }
    }

    // The bottom bar: the chips without a place, packed to the left in kind order.
    Row {
        id: barRow
        objectName: "chipBar"
        x: 8
        y: canvasView.height - 8 - height
        z: 4
        spacing: 6
        visible: canvasView.canvas.hasBarChips || canvasView.canvas.draggedChip !== ""
    }
}
