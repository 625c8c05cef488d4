import QtQuick
import Pedalwick

// The workout popover's content: free run, ride and mock swim, the plans, and "Create…".
Column {
    id: root

    property WorkoutPopover model: null
    readonly property real innerWidth: width - leftPadding - rightPadding

    width: 260
    padding: 14
    spacing: 8

    PopoverHeading {
        text: "START WORKOUT"
    }
    ChromeButton {
        title: "Run"
        glyph: "▷"
        tint: Theme.lime
        onActivated: root.model?.startRun()
    }
    ChromeButton {
        title: "Ride"
        glyph: "◍"
        tint: Theme.lime
        onActivated: root.model?.startRide()
    }
    ChromeButton {
        title: "Mock swim"
        glyph: "≈"
        tint: Theme.lime
        onActivated: root.model?.startMockSwim()
    }
    PopoverDivider {
        width: root.innerWidth
    }
    PlanSectionView {
        width: root.innerWidth
        heading: "PLANS"
        section: root.model?.section ?? null
    }
    ChromeButton {
        title: "Create…"
        glyph: "✎"
        tint: Theme.violet
        onActivated: root.model?.create()
    }
}
