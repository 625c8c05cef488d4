import QtQuick
import Pedalwick

// The update checker's alerts: an offer with "Download", "What's New" and "Later" and its "Don't remind me
// about this version" box, or a one-key answer to a manual check. Escape answers "Later" (or "OK").
ChoiceAlert {
    id: alert

    required property UpdateChecker updates
    property bool dontRemind: false

    shown: updates?.shown ?? false
    message: updates?.message ?? ""
    informativeText: updates?.informativeText ?? ""
    accent: Theme.cyan
    choices: (updates?.offer ?? false)
             ? [{title: "Download", tint: Theme.lime}, {title: "What's New", tint: Theme.cyan}, {title: "Later", tint: Theme.ink}]
             : [{title: "OK", tint: Theme.ink}]
    onChosen: (index) => {
        const remind = alert.dontRemind
        alert.dontRemind = false
        alert.updates.answer(index, remind)
    }

    PixelCheck {
        objectName: "dontRemind"
        visible: alert.updates?.offer ?? false
        width: parent.width
        text: "Don't remind me about this version"
        checked: alert.dontRemind
        textColor: Theme.inkMuted
        font: Theme.pixel(12, Font.Medium)
        onToggled: alert.dontRemind = !alert.dontRemind
    }
}
