import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Dialogs
import Pedalwick

// The main window. Its content (the panel canvas and, in overlay mode, the exit key) sits in `content`, which
// moves into the floating overlay window at the same place on screen while overlay mode is on; the main
// window then shows the exit view and hides.
Window {
    id: window

    required property ContentView view
    required property HelpMenu help
    // The crash reporter, the update checks and the equipment reports window; none in tests of the window alone.
    property SupportServices services: null
    // The toolbar's popovers, the plan section they share and the FTP result sheet (none without sensors).
    readonly property ToolbarPopovers popovers: view.popovers as ToolbarPopovers
    readonly property PlanSection planSection: popovers?.workout.section ?? null
    readonly property FtpResultSheet ftpSheet: view.ftpSheet as FtpResultSheet

    width: 1280
    height: 800
    minimumWidth: 880
    minimumHeight: 640
    visible: true
    title: "Pedalwick"
    color: Theme.voidColor

    onClosing: (close) => {
        close.accepted = false
        view.requestQuit()
    }
    Component.onCompleted: view.appeared()

    Shortcut {
        sequences: [StandardKey.Quit]
        context: Qt.ApplicationShortcut
        onActivated: window.view.requestQuit()
    }

    OverlayExitView {
        anchors.fill: parent
        visible: window.view.transparent
        onExit: window.view.transparent = false
    }

    HelpMenuBar {
        id: menuBar
        objectName: "menuBar"
        width: parent.width
        help: window.help
        visible: !window.view.transparent
    }

    Item {
        id: content
        parent: window.view.transparent ? overlay.contentItem : window.contentItem
        y: window.view.transparent ? 0 : menuBar.height
        width: window.width
        height: window.height - menuBar.height

        CRTBackground {
            anchors.fill: parent
            visible: !window.view.transparent
        }
        // The panel canvas with its panels and chips.
        CanvasView {
            id: panelCanvas
            objectName: "panelCanvas"
            anchors.fill: parent
            anchors.margins: 18
            view: window.view
            // The movable toolbar, kept 8 points inside the canvas's edge and hidden in overlay mode.
            MovableToolbar {
                id: toolbar
                objectName: "toolbar"
                anchors.fill: parent
                anchors.margins: 8
                z: 10
                place: window.view.toolbarPlace
                opacity: window.view.transparent ? 0 : 1
                enabled: !window.view.transparent
                ToolbarControls {
                    objectName: "toolbarControls"
                    view: window.view
                    vertical: toolbar.vertical
                }
            }
            Binding {
                target: window.view.canvas
                property: "toolbarBand"
                value: toolbar.band
            }
        }
        OverlayExitKey {
            id: exitKey
            visible: window.view.transparent
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 12
            onActivated: window.view.transparent = false
        }
        FrameReport {
            view: window.view
            target: exitKey
            key: "exitOverlay"
            grow: 6
        }
        // The FTP result sheet over the dimmed window while the store's FTP prompt holds an estimate; Escape
        // keeps riding.
        Item {
            id: ftpSheetLayer
            objectName: "ftpSheet"
            anchors.fill: parent
            visible: window.ftpSheet?.shown ?? false
            ModalLayer {  // the window behind takes no clicks
                anchors.fill: parent
                Rectangle {
                    anchors.fill: parent
                    color: Qt.rgba(0, 0, 0, 0.55)
                }
            }
            FtpResultView {
                anchors.centerIn: parent
                sheet: window.ftpSheet
            }
            Shortcut {
                sequence: "Escape"
                enabled: ftpSheetLayer.visible
                onActivated: window.ftpSheet.keepRiding()
            }
        }
        OnboardingSheet {
            objectName: "onboardingSheet"
            anchors.fill: parent
            view: window.view
        }
    }

    // The questions and alerts, over the dimmed window: above the layer where popovers and menus open, so that
    // a popover open when a question comes lies under its backdrop, and the question, drawn whole, holds the
    // keys. It moves with the content into the floating window in overlay mode.
    Item {
        id: questions
        objectName: "questions"
        parent: content.parent
        x: content.x
        y: content.y
        width: content.width
        height: content.height
        z: (Overlay.overlay?.z ?? 0) + 1

        PushFirstAlert {
            objectName: "startAlert"
            anchors.fill: parent
            question: window.popovers?.startConfirmation ?? null
        }
        ChoiceAlert {
            objectName: "deletePlanAlert"
            anchors.fill: parent
            shown: (window.planSection?.deleteQuestion ?? "") !== ""
            message: window.planSection?.deleteQuestion ?? ""
            informativeText: window.planSection?.deleteInformative ?? ""
            accent: Theme.hex(0xFF4B4B)
            choices: [{title: "Delete", tint: Theme.hex(0xFF4B4B)}, {title: "Cancel", tint: Theme.ink}]
            onChosen: (index) => window.planSection.answerDelete(index === 0)
        }
        ChoiceAlert {
            objectName: "deleteAccountAlert"
            readonly property AccountPopover account: window.view.accountPopover as AccountPopover
            anchors.fill: parent
            shown: account?.askingDelete ?? false
            message: "Delete your PedalWick account?"
            informativeText: "This disconnects Strava and deletes every workout PedalWick holds. Activities already on Strava stay there. This can't be undone."
            accent: Theme.hex(0xFF4B4B)
            choices: [{title: "Delete Account", tint: Theme.hex(0xFF4B4B)}, {title: "Cancel", tint: Theme.ink}]
            onChosen: (index) => account.answerDelete(index === 0)
        }
        ChoiceAlert {
            objectName: "planAlert"
            anchors.fill: parent
            shown: (window.planSection?.alert ?? "") !== ""
            message: window.planSection?.alert ?? ""
            accent: Theme.hex(0xFF4B4B)
            choices: [{title: "OK", tint: Theme.ink}]
            onChosen: window.planSection.dismissAlert()
        }
        ChoiceAlert {
            objectName: "exportAlert"
            anchors.fill: parent
            shown: window.view.logExport.failure !== ""
            message: window.view.logExport.failureMessage
            informativeText: window.view.logExport.failure
            accent: Theme.hex(0xFF4B4B)
            choices: [{title: "OK", tint: Theme.ink}]
            onChosen: window.view.logExport.dismissFailure()
        }
        ChoiceAlert {
            objectName: "tcxAlert"
            readonly property PushPopover push: window.view.pushPopover as PushPopover
            anchors.fill: parent
            shown: (push?.tcxFailure ?? "") !== ""
            message: push?.tcxFailure ?? ""
            accent: Theme.hex(0xFF4B4B)
            choices: [{title: "OK", tint: Theme.ink}]
            onChosen: push.dismissTcxFailure()
        }
        CrashReportAlert {
            objectName: "crashAlert"
            anchors.fill: parent
            reporter: window.services?.crashReporter ?? null
        }
        UpdateAlert {
            objectName: "updateAlert"
            anchors.fill: parent
            updates: window.services?.updates ?? null
        }
        ChoiceAlert {
            objectName: "feedbackAlert"
            readonly property Feedback feedback: window.services?.feedback ?? null
            anchors.fill: parent
            shown: (feedback?.alert ?? "") !== ""
            message: feedback?.alert ?? ""
            accent: Theme.hex(0xFF4B4B)
            choices: [{title: "OK", tint: Theme.ink}]
            onChosen: feedback.dismissAlert()
        }
        PushFirstAlert {
            id: quitAlert
            objectName: "quitAlert"
            anchors.fill: parent
            question: window.view.quitConfirmation
            FrameReport {
                view: window.view
                target: quitAlert
                key: "quitAlert"
            }
        }
    }

    // Frameless, translucent and always on top; it takes clicks only inside the reported frames.
    Window {
        id: overlay
        objectName: "overlayWindow"
        flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
        color: "transparent"
        title: "Pedalwick overlay"
        visible: false
        Shortcut {
            sequence: "Escape"
            enabled: window.view.transparent && !window.view.quitConfirmation.asking
            onActivated: window.view.transparent = false
        }
        OverlayInput {
            window: overlay
            passThrough: window.view.transparent
            frames: window.view.panelFrames
        }
    }

    // Its folder is worked out at each opening: a Desktop folder made since the last one counts.
    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        title: "Export Session Log"
        fileMode: FileDialog.SaveFile
        acceptLabel: "Save"
        nameFilters: ["Log files (*.log)"]
        onAccepted: window.view.logExport.exportTo(selectedFile)
    }
    Connections {
        target: window.view
        function onExportLogRequested() {
            const folder = window.view.logExport.startFolder()
            exportDialog.currentFolder = folder
            exportDialog.selectedFile = folder + "/" + window.view.logExport.proposedName
            exportDialog.open()
        }
        // The floating window and the main window trade places; set here rather than bound, since showing
        // and hiding a window from outside would drop a binding.
        function onTransparentChanged() {
            if (window.view.transparent) {
                // Over the main window's content, so that the panels stay where they are on screen.
                overlay.x = window.x
                overlay.y = window.y + menuBar.height
                overlay.width = window.width
                overlay.height = window.height - menuBar.height
                overlay.show()
                overlay.requestActivate()
                window.hide()
            } else {
                window.show()
                overlay.hide()
                window.requestActivate()
            }
        }
    }

    // The equipment reports window while it is open.
    Loader {
        active: window.services?.equipmentReports.open ?? false
        sourceComponent: EquipmentReportsWindow {
            reports: window.services.equipmentReports
            sensors: window.view.sensors
        }
    }

    // The workout creator's window while it is open.
    Loader {
        active: window.popovers?.creator.open ?? false
        sourceComponent: WorkoutCreatorWindow {
            controller: window.popovers.creator
        }
    }
}
