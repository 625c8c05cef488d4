import QtQuick
import Pedalwick

// Miles or kilometres, and the usage-sharing consent.
Column {
    id: page

    required property OnboardingFlow flow

    spacing: 12

    OnboardingText {
        heading: true
        text: "Miles or kilometers?"
    }
    OnboardingText {
        text: "Used for distance and pace. You can switch any time with the MI/KM switch on the distance panel."
    }
    Row {
        spacing: 10
        ChromeButton {
            objectName: "milesKey"
            title: "Miles"
            glyph: page.flow.distanceKm ? "○" : "●"
            tint: page.flow.distanceKm ? "transparent" : Theme.lime
            onActivated: page.flow.distanceKm = false
        }
        ChromeButton {
            objectName: "kilometersKey"
            title: "Kilometers"
            glyph: page.flow.distanceKm ? "●" : "○"
            tint: page.flow.distanceKm ? Theme.lime : "transparent"
            onActivated: page.flow.distanceKm = true
        }
    }
    Item {
        width: 1
        height: 8
    }
    PixelCheck {
        objectName: "shareUsage"
        width: page.width
        text: "Share usage data to help improve PedalWick"
        checked: page.flow.shareUsage
        onToggled: page.flow.shareUsage = !page.flow.shareUsage
    }
    OnboardingText {
        text: "Off unless you tick it. Counts like the app version, which panels and features get used and how workouts end, under a random ID that isn't your account. Never workout data. Help → Share Usage Data turns it off again."
    }
    Item {
        width: 1
        height: 8
    }
    OnboardingText {
        text: "That's it. Start a workout from the Workout key on the toolbar, and use the Overlay key to float your panels over whatever's on screen."
    }
}
