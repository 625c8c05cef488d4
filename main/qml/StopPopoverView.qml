import QtQuick
import Pedalwick

// The stop popover's content: finish the workout, leave the plan, or switch to another plan.
Column {
    id: root

    property StopPopover model: null
    readonly property real innerWidth: width - leftPadding - rightPadding

    width: 260
    padding: 14
    spacing: 8

    PopoverHeading {
        text: "WORKOUT"
    }
    ChromeButton {
        title: "Finish workout"
        glyph: "■"
        tint: Theme.hex(0xFF4B4B)
        onActivated: root.model?.finish()
    }
    ChromeButton {
        visible: root.model?.showEndPlan ?? false
        title: root.model?.endPlanTitle ?? ""
        glyph: "◍"
        tint: Theme.lime
        onActivated: root.model?.endPlan()
    }
    PopoverDivider {
        width: root.innerWidth
        visible: root.model?.showPlanSection ?? false
    }
    PlanSectionView {
        width: root.innerWidth
        visible: root.model?.showPlanSection ?? false
        heading: root.model?.sectionHeading ?? ""
        section: root.model?.section ?? null
    }
}
