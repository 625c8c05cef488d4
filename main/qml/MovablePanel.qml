import QtQuick
import Pedalwick

// The frame of every panel on the canvas: a tinted box with its title bar over the caller's content, placed
// from the stored state (centre as fractions of the canvas, two scales). While customizing, the panel moves by
// dragging, scales by pinching and resizes from eight invisible edge and corner handles (and four visible
// corner grips). Gestures change only the live values below; the stored state is written once, through
// `write`, when a gesture ends, and never when it is cancelled.
//
// The panel is drawn whole inside the canvas and clear of `keepOut` (the toolbar at its default place, as the
// main window's canvas gives it): a stored place that does not fit is drawn moved in, and stays stored as it
// is. A move starts from where the panel is drawn.
//
// The item covers the canvas (give it the canvas's size) and takes no input itself; only the drawn panel
// does. With `frameView` set (the ContentView), the panel reports its drawn box, and its sections drop-down,
// under `frameKey` so that both take clicks in overlay mode.
Item {
    id: panel

    // The stored state {x, y, scaleX, scaleY, minimized, chipX, chipY}; the caller replaces it on `write`.
    property var geometry: ({ x: 0.5, y: 0.5, scaleX: 1, scaleY: 1, minimized: false })
    property real canvasWidth: width
    property real canvasHeight: height
    property bool customizing: false

    property string title
    property string glyph
    property color tint: Theme.cyan
    property real baseWidth: PanelFrameMath.baseWidth
    property real baseHeight: PanelFrameMath.baseHeight
    property bool fixedSize: false
    property bool resizable: true
    property bool minimizable: false
    property bool removable: false
    property bool closable: false
    // The title-bar controls: {isOn}, a flag, {labels, selected} and {held}; undefined when absent.
    property var toggle
    property bool hasNudge: false
    property var segments
    property var peek
    // [{id, title, summary, rows: [{id, label, value, state}]}]
    property var sections: []
    default property alias content: contentHolder.data
    // Content drawn anew many times a second paints the box's scanlines into its own picture, its top
    // `contentTop` points below the box's: blending the box's lines into every new frame costs more than
    // drawing them with it. The box's lines then cover the title bar only.
    property bool contentDrawsScanlines: false
    readonly property real contentTop: titleBar.height
    readonly property LinePattern scanlines: boxScanlines

    property QtObject frameView: null
    property string frameKey: title
    // In this item's coordinates; empty for none.
    property rect keepOut: frameView?.canvas?.toolbarBand ?? Qt.rect(0, 0, 0, 0)

    signal write(var state)
    signal closeClicked()
    signal removeClicked()
    signal toggleClicked()
    signal nudged(int direction)
    signal segmentSelected(int index)
    signal peekHold(bool held)

    // Live values of the gestures in progress; each returns to rest when its gesture ends or is cancelled.
    property real dragX: 0
    property real dragY: 0
    property var resizeLive: restResize
    property real pinchScale: 1
    // Where the panel was drawn, against its stored place, when the move in progress began.
    property point moveShift: Qt.point(0, 0)
    property bool moving: false
    // Ids of the open sections (not saved).
    property var openSections: ({})

    readonly property var restResize: ({ dScaleWidth: 0, dScaleHeight: 0, dCenterWidth: 0, dCenterHeight: 0 })
    readonly property var placement: PanelFrameMath.placement(geometry, canvasWidth, canvasHeight, dragX, dragY,
                                                               resizeLive, pinchScale, box.width, box.height,
                                                               keepOut)
    readonly property bool hasSections: !!sections && sections.length > 0
    readonly property bool gestures: customizing && visible

    // The rectangles that take clicks in overlay mode, in this item's coordinates as drawn: the scaled box,
    // then the scaled sections drop-down when there is one.
    readonly property var frameRects: {
        const b = placement.box
        const rects = [b]
        if (hasSections) rects.push(Qt.rect(b.x, b.y + b.height, b.width, dropdown.height * placement.scaleY))
        return rects
    }

    function writeIfValid(state) {
        if (state !== undefined && state !== null) panel.write(state)
    }
    function isCancel(transition) {
        return transition === PointerDevice.CancelGrabExclusive || transition === PointerDevice.CancelGrabPassive
    }

    function reportFrames() {
        if (!frameView) return
        const keys = [frameKey + "/box", frameKey + "/sections"]
        const shown = visible && !!Window.window
        for (let i = 0; i < keys.length; ++i) {
            if (shown && i < frameRects.length) frameView.setPanelFrame(keys[i], mapToItem(null, frameRects[i]))
            else frameView.clearPanelFrame(keys[i])
        }
    }
    onFrameRectsChanged: reportFrames()
    onVisibleChanged: reportFrames()
    onXChanged: reportFrames()
    onYChanged: reportFrames()
    onParentChanged: Qt.callLater(reportFrames)
    Connections {
        // Overlay mode moves the whole content into another window: where the panel lies changes with it.
        target: panel.frameView
        ignoreUnknownSignals: true
        function onTransparentChanged() { Qt.callLater(panel.reportFrames) }
    }
    Component.onCompleted: Qt.callLater(reportFrames)
    Component.onDestruction: {
        if (!frameView) return
        frameView.clearPanelFrame(frameKey + "/box")
        frameView.clearPanelFrame(frameKey + "/sections")
    }

    // The whole panel, scaled about the box's centre.
    Item {
        id: stack
        objectName: "panelStack"
        width: box.width
        height: box.height
        x: panel.placement.centreX - width / 2
        y: panel.placement.centreY - height / 2
        transform: Scale {
            origin.x: stack.width / 2
            origin.y: stack.height / 2
            xScale: panel.placement.scaleX
            yScale: panel.placement.scaleY
        }

        // Move: one pointer travelling 10 points or more, read in window points; written once when it ends.
        EndingDrag {
            objectName: "moveHandler"
            enabled: panel.gestures
            minimumPointCount: 1
            maximumPointCount: 1
            onLive: function(t) {
                if (!panel.moving) {
                    panel.moving = true
                    panel.moveShift = Qt.point(panel.placement.shiftX, panel.placement.shiftY)
                }
                panel.dragX = panel.moveShift.x + t.x
                panel.dragY = panel.moveShift.y + t.y
            }
            onFinished: function(t, cancelled) {
                // Numbers, not the point: a point read from a property follows the property.
                const fromX = panel.moveShift.x
                const fromY = panel.moveShift.y
                panel.moving = false
                panel.moveShift = Qt.point(0, 0)
                panel.dragX = 0
                panel.dragY = 0
                if (!cancelled)
                    panel.writeIfValid(PanelFrameMath.endMove(panel.geometry, panel.canvasWidth, panel.canvasHeight,
                                                              fromX + t.x, fromY + t.y))
            }
        }
        // Pinch: scales both axes about the centre; written once when it ends. With no travel threshold it starts
        // as soon as the magnification differs from 1 by more than 0.01; the magnification counts from there.
        PinchHandler {
            id: pinch
            objectName: "pinchHandler"
            enabled: panel.gestures
            target: null
            dragThreshold: 0
            property real startScale: 1
            property bool ending: false
            property bool cancelled: false
            onActiveChanged: {
                if (active) {
                    startScale = scale
                    return
                }
                ending = true
                Qt.callLater(function() {
                    const m = panel.pinchScale
                    const cancelled = pinch.ending || pinch.cancelled
                    pinch.ending = false
                    panel.pinchScale = 1
                    if (!cancelled) panel.writeIfValid(PanelFrameMath.endPinch(panel.geometry, m))
                })
            }
            onGrabChanged: function(transition, point) {
                if (!ending) return
                ending = false
                cancelled = panel.isCancel(transition)
            }
            onUpdated: if (active && startScale !== 0) panel.pinchScale = scale / startScale
        }

        // The sections drop-down hangs from the box's bottom edge.
        Rectangle {
            id: dropdown
            objectName: "sectionsDropdown"
            visible: panel.hasSections
            y: box.height
            width: panel.baseWidth
            height: visible ? sectionColumn.implicitHeight + 4 : 0
            color: Theme.panelDark
            Rectangle {
                x: 5; y: 5; z: -1
                width: parent.width; height: parent.height
                color: Qt.rgba(0, 0, 0, 0.7)
            }
            Column {
                id: sectionColumn
                x: 2; y: 2
                width: parent.width - 4
                Repeater {
                    model: panel.hasSections ? panel.sections : []
                    PanelSectionView {
                        required property var modelData
                        width: sectionColumn.width
                        section: modelData
                        tint: panel.tint
                        isOpen: panel.openSections[modelData.id] === true
                        onToggle: {
                            const open = Object.assign({}, panel.openSections)
                            if (open[modelData.id]) delete open[modelData.id]
                            else open[modelData.id] = true
                            panel.openSections = open
                        }
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.width: 2
                border.color: panel.tint
            }
        }

        // The box: title bar over content, gradient fill washed with the tint, scanlines, border, shadow.
        Item {
            id: box
            objectName: "panelBox"
            width: panel.baseWidth
            height: panel.fixedSize ? panel.baseHeight : titleBar.height + contentHolder.childrenRect.height

            Rectangle {
                x: 5; y: 5
                width: box.width; height: box.height
                color: Qt.rgba(0, 0, 0, 0.7)
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.panel }
                    GradientStop { position: 1; color: Theme.panelDark }
                }
            }
            Rectangle {
                anchors.fill: parent
                color: Theme.withOpacity(panel.tint, 0.1)
            }
            PanelTitleBar {
                id: titleBar
                width: box.width
                height: implicitHeight
                glyph: panel.glyph
                title: panel.title
                tint: panel.tint
                hasNudge: panel.hasNudge
                segments: panel.segments
                peek: panel.peek
                toggle: panel.toggle
                closable: panel.closable
                minimizable: panel.minimizable
                removable: panel.removable
                customizing: panel.customizing
                onNudged: function(direction) { panel.nudged(direction) }
                onSegmentSelected: function(index) { panel.segmentSelected(index) }
                onPeekHold: function(held) { panel.peekHold(held) }
                onToggleClicked: panel.toggleClicked()
            }
            Item {
                id: contentHolder
                anchors { left: parent.left; right: parent.right; top: titleBar.bottom }
                height: panel.fixedSize ? box.height - titleBar.height : childrenRect.height
            }
            Scanlines {
                id: boxScanlines
                width: parent.width
                height: panel.contentDrawsScanlines ? titleBar.height : parent.height
            }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.width: panel.customizing ? 3 : 2
                border.color: panel.tint
            }
            // The dashed outline of customizing mode: 1 point of ink, 3 on and 3 off, inside the border.
            Canvas {
                objectName: "dashedOutline"
                visible: panel.customizing
                anchors.fill: parent
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = Theme.ink
                    ctx.lineWidth = 1
                    ctx.setLineDash([3, 3])
                    ctx.strokeRect(0.5, 0.5, width - 1, height - 1)
                }
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onVisibleChanged: if (visible) requestPaint()
            }
        }

        // The eight resize handles, invisible; corners on top of edges. Order: top, bottom, leading, trailing,
        // topLeading, topTrailing, bottomLeading, bottomTrailing.
        Repeater {
            model: panel.customizing && panel.resizable ? 8 : 0
            Item {
                id: handle
                required property int index
                readonly property int sx: [0, 0, -1, 1, -1, 1, -1, 1][index]
                readonly property int sy: [-1, 1, 0, 0, -1, -1, 1, 1][index]
                readonly property bool corner: index >= 4
                objectName: "resizeHandle" + index
                z: corner ? 2 : 1
                width: corner ? 20 : sx === 0 ? box.width : 12
                height: corner ? 20 : sy === 0 ? box.height : 12
                x: sx < 0 ? -width / 2 : sx > 0 ? box.width - width / 2 : 0
                y: sy < 0 ? -height / 2 : sy > 0 ? box.height - height / 2 : 0
                ResizeDrag { edge: handle.index }
                HoverHandler {
                    cursorShape: handle.corner ? Qt.CrossCursor : handle.sx === 0 ? Qt.SizeVerCursor : Qt.SizeHorCursor
                }
            }
        }
        // The four visible corner grips (top-left, top-right, bottom-left, bottom-right), resizing through
        // their corner; the top ones sit below the title bar.
        Repeater {
            model: panel.customizing && panel.resizable ? 4 : 0
            Item {
                id: grip
                required property int index
                objectName: "cornerGrip" + index
                z: 3
                width: 20
                height: 20
                x: index % 2 === 0 ? -2 : box.width + 2 - 20
                y: index < 2 ? 20 : box.height + 2 - 20
                Rectangle {
                    anchors.centerIn: parent
                    width: 8; height: 8
                    color: Theme.ink
                    border.width: 1
                    border.color: Theme.panelDark
                }
                ResizeDrag { edge: 4 + grip.index }
                HoverHandler { cursorShape: Qt.CrossCursor }
            }
        }

        // The corner control: close, or Minimize and Remove while customizing.
        Row {
            z: 4
            anchors { top: parent.top; right: parent.right; topMargin: 3; rightMargin: 3 }
            spacing: 4
            PanelIconControl {
                objectName: "closeControl"
                visible: panel.closable
                glyph: "✕"
                tint: panel.tint
                onClicked: panel.closeClicked()
            }
            PanelIconControl {
                objectName: "minimizeControl"
                visible: !panel.closable && panel.customizing && panel.minimizable
                glyph: "▁"
                help: "Minimize"
                tint: panel.tint
                onClicked: panel.write(PanelFrameMath.minimized(panel.geometry))
            }
            PanelIconControl {
                objectName: "removeControl"
                visible: !panel.closable && panel.customizing && panel.removable
                glyph: "✕"
                help: "Remove (bring it back from Removed ▾)"
                tint: panel.tint
                onClicked: panel.removeClicked()
            }
        }
    }

    // A drag of 10 points or more that reports its translation from the press, in window points, while it
    // runs, and once more when it ends: as finished, or as cancelled.
    component EndingDrag: DragHandler {
        id: drag
        signal live(point translation)
        signal finished(point translation, bool cancelled)
        property point last: Qt.point(0, 0)
        property bool ending: false
        property bool cancelled: false
        target: null
        dragThreshold: PanelFrameMath.dragThreshold

        function translationNow() {
            return Qt.point(centroid.scenePosition.x - centroid.scenePressPosition.x,
                            centroid.scenePosition.y - centroid.scenePressPosition.y)
        }
        onActiveChanged: {
            if (active) {
                last = translationNow()
                live(last)
                return
            }
            ending = true
            Qt.callLater(function() {
                const cancelled = drag.ending || drag.cancelled
                drag.ending = false
                drag.finished(drag.last, cancelled)
            })
        }
        // How the gesture ended shows in the first grab change after it: an ungrab for a release, a cancelled
        // grab when the system or another handler took the pointer away. (`active` turns false before either,
        // and `canceled` comes after an ordinary release too.)
        onGrabChanged: function(transition, point) {
            if (!ending) return
            ending = false
            cancelled = panel.isCancel(transition)
        }
        onCentroidChanged: {
            if (!active) return
            last = translationNow()
            live(last)
        }
    }

    // A resize from one edge or corner.
    component ResizeDrag: EndingDrag {
        property int edge: 0
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onLive: function(t) {
            panel.resizeLive = PanelFrameMath.live(edge, t.x, t.y, panel.baseWidth, panel.baseHeight,
                                                   panel.geometry.scaleX, panel.geometry.scaleY)
        }
        onFinished: function(t, cancelled) {
            panel.resizeLive = panel.restResize
            if (!cancelled)
                panel.writeIfValid(PanelFrameMath.endResize(panel.geometry, panel.canvasWidth, panel.canvasHeight, edge,
                                                            t.x, t.y, panel.baseWidth, panel.baseHeight))
        }
    }
}
