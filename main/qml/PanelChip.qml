import QtQuick
import QtQuick.Controls
import Pedalwick

// A small chip of a panel's title bar: a nudge key or segment (narrow), the ON/OFF toggle or the
// hold-to-show chip (wide). A hold chip reports holding instead of clicks.
Rectangle {
    id: chip

    property string label
    property bool lit: false
    property bool wide: false
    property bool holdable: false
    property string help
    signal clicked()
    // Hold chips: true while pressed (asked again on every move until the chip is lit), false on release,
    // wherever it happens, and when the press is cancelled.
    signal hold(bool down)

    // Narrow chips: at least 14 wide, with 4 on each side of a label longer than one character.
    implicitWidth: wide ? labelText.implicitWidth + 10
                        : Math.max(14, labelText.implicitWidth) + (label.length > 1 ? 8 : 0)
    implicitHeight: labelText.implicitHeight + 4
    color: lit ? Theme.lime : Qt.rgba(0, 0, 0, 0.35)
    border.width: 1
    border.color: Theme.withOpacity(Theme.panelDark, 0.55)

    Text {
        id: labelText
        anchors.centerIn: parent
        text: chip.label
        textFormat: Text.PlainText
        font: Theme.pixel(8, Font.Black, chip.wide ? 0.5 : 0)
        color: chip.lit ? Theme.panelDark : Theme.ink
    }
    TapHandler {
        enabled: !chip.holdable
        gesturePolicy: TapHandler.ReleaseWithinBounds
        grabPermissions: PointerHandler.TakeOverForbidden
        onTapped: chip.clicked()
    }
    MouseArea {
        anchors.fill: parent
        enabled: chip.holdable
        preventStealing: true
        onPressed: chip.hold(true)
        onPositionChanged: if (pressed && !chip.lit) chip.hold(true)
        onReleased: chip.hold(false)
        onCanceled: chip.hold(false)
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    ToolTip.visible: help.length > 0 && hover.hovered
    ToolTip.text: help
    ToolTip.delay: 600
}
