import QtQuick
import QtQuick.Dialogs
import Pedalwick

// The toolbar's Push key, present while a finished workout waits to be pushed, with the push popover and the
// save dialog of its "Save TCX…" key. The window opens the popover by itself when a workout finishes.
ChromeButton {
    id: key

    required property ContentView view
    required property ToolbarPlace toolbar
    readonly property PushPopover model: view.pushPopover as PushPopover

    objectName: "pushKey"
    visible: view.toolbarStatus.pushPending
    title: "Push ▾"
    glyph: "⇪"
    tint: Theme.hex(0xFF8A3D)
    onActivated: view.showPush = true

    ToolbarPopup {
        objectName: "pushPopup"
        toolbar: key.toolbar
        shown: key.view.showPush && (key.model?.pending ?? false)
        onDismissed: key.view.showPush = false
        body: PushPopoverView {
            objectName: "pushPopover"
            model: key.model
            onSaveTcxRequested: {
                const folder = key.model.tcxFolder()
                tcxDialog.currentFolder = folder
                tcxDialog.selectedFile = folder + "/" + key.model.tcxFileName
                tcxDialog.open()
            }
        }
    }
    FileDialog {
        id: tcxDialog
        objectName: "tcxDialog"
        title: "Save TCX"
        fileMode: FileDialog.SaveFile
        acceptLabel: "Save"
        defaultSuffix: "tcx"
        nameFilters: ["TCX files (*.tcx)"]
        onAccepted: key.model.saveTcx(selectedFile)
    }
}
