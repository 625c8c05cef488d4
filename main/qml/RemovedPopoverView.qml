import QtQuick
import Pedalwick

// The removed-panels popover's content: one key per removed panel, and "Bring all back" from two on.
Column {
    id: root

    property RemovedPopover model: null
    readonly property real innerWidth: width - leftPadding - rightPadding

    width: 220
    padding: 14
    spacing: 8

    PopoverHeading {
        text: "REMOVED PANELS"
    }
    PopoverNote {
        width: root.innerWidth
        size: 8
        text: "CLICK ONE TO BRING IT BACK"
    }
    PopoverDivider {
        width: root.innerWidth
    }
    Repeater {
        model: root.model
        delegate: ChromeButton {
            required property string panelId
            required property bool removed
            // The key's own `title`, `glyph` and `tint`, filled from the roles of the same names.
            required title
            required glyph
            required tint
            visible: removed
            onActivated: root.model.restore(panelId)
        }
    }
    ChromeButton {
        visible: root.model?.showBringAll ?? false
        title: "Bring all back"
        glyph: "↺"
        onActivated: root.model?.bringAllBack()
    }
}
