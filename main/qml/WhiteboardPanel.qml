import QtQuick
import Pedalwick

// The whiteboard: a board to scribble on with a cyan pencil or clear with an eraser, and a key that wipes it.
// Nothing of it is kept: closed and shown again it is empty, with the pencil, in its first place.
MovablePanel {
    id: panel

    required property ContentView view
    property string panelId: "whiteboard"

    objectName: "extra:whiteboard"
    geometry: ({ x: 0.5, y: 0.55, scaleX: 1, scaleY: 1, minimized: false })
    customizing: view.canvas.editing
    title: "Whiteboard"
    glyph: "✎"
    tint: Theme.violet
    baseWidth: 420
    baseHeight: 300
    closable: true
    frameView: view
    frameKey: "extra:whiteboard"
    onWrite: (state) => geometry = state
    onCloseClicked: view.extras.toggle("whiteboard")

    Column {
        width: parent.width

        Rectangle {
            objectName: "whiteboardCanvas"
            width: 420
            height: 220
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.voidColor
            WhiteboardSurface {
                id: surface
                objectName: "whiteboardSurface"
                anchors.fill: parent
                // While the layout is customised a drag moves the panel instead.
                enabled: !panel.customizing
            }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.width: 1
                border.color: Theme.withOpacity(Theme.ink, 0.3)
            }
        }

        Rectangle {
            width: parent.width
            height: tools.height + 16
            color: Theme.panelDark
            Row {
                id: tools
                x: 8
                y: 8
                spacing: 8
                ChromeButton {
                    objectName: "whiteboardPencil"
                    title: "Pencil"
                    glyph: "✎"
                    tint: surface.tool === WhiteboardSurface.Pencil ? Theme.violet : "transparent"
                    onActivated: surface.tool = WhiteboardSurface.Pencil
                }
                ChromeButton {
                    objectName: "whiteboardEraser"
                    title: "Eraser"
                    glyph: "▭"
                    tint: surface.tool === WhiteboardSurface.Eraser ? Theme.violet : "transparent"
                    onActivated: surface.tool = WhiteboardSurface.Eraser
                }
            }
            ChromeButton {
                objectName: "whiteboardClear"
                anchors.right: parent.right
                anchors.rightMargin: 8
                y: 8
                title: "Clear"
                glyph: "↺"
                onActivated: surface.clear()
            }
        }
    }
}
