import QtQuick
import Pedalwick

// The toolbar's keys in their order: the training group (Workout or Stop, Devices, Customize, Reset while
// customizing, Removed while panels are removed, Extras, Overlay), Push while a finished workout awaits its
// push, the divider, and the account group (Account, Feedback, Log, Quit). A key whose condition is false is
// absent and the rest close up. The movable toolbar lays them out (a row, or a column when `vertical`, wrapping
// only when the canvas is too small); none has a keyboard shortcut. Without a sensor store there are no
// workout, stop and extras keys.
Item {
    id: controls

    readonly property bool keyGroup: true
    required property ContentView view
    property bool vertical: false
    readonly property ToolbarPopovers popovers: view.popovers as ToolbarPopovers
    readonly property ToolbarPlace place: view.toolbarPlace as ToolbarPlace
    readonly property ToolbarStatus status: view.toolbarStatus
    readonly property bool customizing: view.layout.customizing
    // The widest key, so that the divider spans a column.
    readonly property real widestKey: {
        let widest = 0
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            if (child !== divider && child.visible) widest = Math.max(widest, child.width)
        }
        return widest
    }

    PopoverKey {
        objectName: "workoutKey"
        visible: controls.popovers !== null && !controls.popovers.workoutActive
        title: "Workout ▾"
        glyph: "▷"
        tint: Theme.lime
        toolbar: controls.place
        model: controls.popovers?.workout ?? null
        WorkoutPopoverView {
            objectName: "workoutPopover"
            model: controls.popovers?.workout ?? null
        }
    }
    PopoverKey {
        objectName: "stopKey"
        visible: controls.popovers?.workoutActive ?? false
        title: "Stop ▾"
        glyph: "■"
        tint: Theme.hex(0xFF4B4B)
        toolbar: controls.place
        model: controls.popovers?.stop ?? null
        StopPopoverView {
            objectName: "stopPopover"
            model: controls.popovers?.stop ?? null
        }
    }
    DevicesKey {
        view: controls.view
        toolbar: controls.place
    }
    ChromeButton {
        objectName: "customizeKey"
        title: "Customize"
        glyph: "▦"
        tint: controls.customizing ? Theme.magenta : "transparent"
        onActivated: controls.view.layout.customizing = !controls.customizing
    }
    ChromeButton {
        objectName: "resetKey"
        visible: controls.customizing
        title: "Reset"
        glyph: "↺"
        onActivated: controls.view.layout.reset()
    }
    PopoverKey {
        objectName: "removedKey"
        visible: controls.popovers?.removed.anyRemoved ?? false
        title: "Removed ▾"
        glyph: "⊟"
        tint: Theme.magenta
        toolbar: controls.place
        model: controls.popovers?.removed ?? null
        RemovedPopoverView {
            objectName: "removedPopover"
            model: controls.popovers?.removed ?? null
        }
    }
    PopoverKey {
        objectName: "extrasKey"
        visible: controls.popovers !== null
        title: "Extras ▾"
        glyph: "✎"
        tint: (controls.popovers?.extras.anyShown ?? false) ? Theme.violet : "transparent"
        toolbar: controls.place
        model: controls.popovers?.extras ?? null
        ExtrasPopoverView {
            objectName: "extrasPopover"
            model: controls.popovers?.extras ?? null
        }
    }
    ChromeButton {
        objectName: "overlayKey"
        title: "Overlay"
        glyph: "▨"
        tint: Theme.cyan
        onActivated: controls.view.transparent = true
    }
    PushKey {
        view: controls.view
        toolbar: controls.place
    }
    ToolbarDivider {
        id: divider
        objectName: "toolbarDivider"
        vertical: controls.vertical
        columnWidth: controls.widestKey
    }
    AccountKey {
        view: controls.view
        toolbar: controls.place
    }
    ChromeButton {
        objectName: "feedbackKey"
        title: "Feedback"
        glyph: "✉"
        onActivated: controls.view.sendFeedback()
    }
    ChromeButton {
        objectName: "logKey"
        title: "Log"
        glyph: "≡"
        onActivated: controls.view.exportLog()
    }
    ChromeButton {
        objectName: "quitKey"
        title: "Quit"
        glyph: "✕"
        tint: Theme.hex(0xFF4B4B)
        onActivated: controls.view.requestQuit()
    }
}
