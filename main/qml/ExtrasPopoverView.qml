import QtQuick
import Pedalwick

// The extras popover's content: one key per offered extra panel, violet while the panel is shown.
Column {
    id: root

    property ExtrasPopover model: null
    readonly property real innerWidth: width - leftPadding - rightPadding

    width: 220
    padding: 14
    spacing: 8

    PopoverHeading {
        text: "OPTIONAL PANELS"
    }
    PopoverNote {
        width: root.innerWidth
        size: 8
        text: "NOT TIED TO A SENSOR CONNECTION"
    }
    PopoverDivider {
        width: root.innerWidth
    }
    Repeater {
        model: root.model
        delegate: ChromeButton {
            required property string panelId
            required property bool on
            // `title` and `glyph` are the key's own properties, filled from the roles of the same names.
            required title
            required glyph
            tint: on ? Theme.violet : "transparent"
            onActivated: root.model.toggle(panelId)
        }
    }
}
