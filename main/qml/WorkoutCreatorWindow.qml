import QtQuick
import QtQuick.Window
import Pedalwick

// The workout creator's window, beside the main window; raised when asked for again while open.
Window {
    id: creatorWindow

    required property CreatorWindow controller

    title: "Workout Creator"
    color: Theme.voidColor
    minimumWidth: 820
    minimumHeight: 560
    x: controller.frame.x
    y: controller.frame.y
    width: controller.frame.width
    height: controller.frame.height
    visible: true

    WorkoutCreatorView {
        anchors.fill: parent
        creator: creatorWindow.controller.model
        alerts: creatorWindow.controller.alerts
        startQuestion: creatorWindow.controller.startQuestion
    }
    Connections {
        target: creatorWindow.controller
        function onRaiseRequested() {
            creatorWindow.raise()
            creatorWindow.requestActivate()
        }
        function onCloseRequested() { creatorWindow.close() }
    }
    // The creator goes once the window has finished closing.
    onClosing: Qt.callLater(() => controller.closed())
    Component.onCompleted: requestActivate()
}
