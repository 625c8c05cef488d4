import QtQuick
import QtQuick.Controls
import Pedalwick

// A small square control of a panel's corner: close, Minimize or Remove.
Rectangle {
    id: control

    property string glyph
    property string help
    property color tint: Theme.cyan
    signal clicked()

    implicitWidth: 16
    implicitHeight: 13
    color: tint
    border.width: 1
    border.color: Theme.withOpacity(Theme.panelDark, 0.55)

    Text {
        anchors.centerIn: parent
        text: control.glyph
        textFormat: Text.PlainText
        font: Theme.pixel(9, Font.Black)
        color: Theme.panelDark
    }
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        grabPermissions: PointerHandler.TakeOverForbidden
        onTapped: control.clicked()
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    ToolTip.visible: help.length > 0 && hover.hovered
    ToolTip.text: help
    ToolTip.delay: 600
}
