import QtQuick
import Pedalwick

// The question the crash reporter asks at launch: send last time's crash report and that session's log,
// with an optional note typed at once into the field. Escape answers "Don't Send".
ChoiceAlert {
    id: alert

    required property CrashReporter reporter

    shown: reporter?.asking ?? false
    message: "PedalWick quit unexpectedly last time"
    informativeText: reporter?.informativeText ?? ""
    choices: [{title: "Send Report", tint: Theme.lime}, {title: "Don't Send", tint: Theme.ink}]
    onChosen: (index) => {
        const note = noteField.text
        noteField.text = ""
        alert.reporter.answer(index === 0, note)
    }
    onShownChanged: if (shown) noteField.input.forceActiveFocus()

    PanelTextField {
        id: noteField
        objectName: "crashNote"
        width: 300
        height: 24
        placeholder: "What were you doing? (optional)"
        pixelSize: 11
    }
}
