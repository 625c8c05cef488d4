import QtQuick
import Pedalwick

// The safety notice, its links and the acknowledgement without which the footer's "I understand" stays dimmed.
Column {
    id: page

    required property OnboardingFlow flow

    spacing: 10

    OnboardingText {
        heading: true
        text: "Before you train"
    }
    OnboardingBullet { text: "In ERG mode, PedalWick sets your bike trainer's resistance, which can rise quickly at the start of an interval. It never controls a treadmill: it only reads its speed and incline." }
    OnboardingBullet { text: "Stay alert and in control. Use your equipment's safety features, such as a treadmill's safety key, and know how to stop it quickly." }
    OnboardingBullet { text: "Bluetooth and software can fail. Never rely on PedalWick to stop or slow your equipment." }
    OnboardingBullet { text: "Check with a doctor before starting a training program. Stop at once if you feel faint, dizzy, short of breath or in pain." }
    OnboardingBullet { text: "The numbers come from your sensors and may be inaccurate. Don't use them for medical decisions." }
    Row {
        spacing: 14
        Repeater {
            model: [{title: "Terms of service", open: () => page.flow.openTerms()},
                    {title: "Privacy policy", open: () => page.flow.openPrivacy()}]
            delegate: Text {
                required property var modelData
                text: modelData.title
                textFormat: Text.PlainText
                color: Theme.cyan
                font: Theme.pixel(10, Font.ExtraBold)
                HoverHandler {
                    id: linkHover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: modelData.open()
                }
            }
        }
    }
    Item {
        width: 1
        height: 4
    }
    PixelCheck {
        objectName: "safetyAccepted"
        width: page.width
        text: "I understand, and I use PedalWick with my equipment at my own risk."
        checked: page.flow.safetyAccepted
        tint: Theme.lime
        font: Qt.font({pixelSize: 13, weight: Font.DemiBold})
        onToggled: page.flow.safetyAccepted = !page.flow.safetyAccepted
    }
}
