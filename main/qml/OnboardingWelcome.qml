import QtQuick
import Pedalwick

// The setup's first page: what the application does and where things are.
Column {
    spacing: 12

    OnboardingText {
        heading: true
        text: "Only the numbers you want, right where you want them"
    }
    OnboardingText {
        text: "PedalWick reads your trainer, treadmill and heart-rate strap over Bluetooth and shows live power, pace and heart rate in panels you can arrange. The Overlay key makes the window see-through, so the panels float over a show, a video or your work."
    }
    OnboardingText {
        text: "It can run structured workouts in ERG mode, and when a workout ends it asks whether to push it to Strava or trash it."
    }
    OnboardingText {
        text: "Every control is on one toolbar. Drag it by its ⣿ PEDALWICK grip to any edge or corner, and ⇅ stands it up as a column, so your panels get the rest of the window. Overlay mode hides it."
    }
    OnboardingText {
        text: "This takes about a minute. You can skip the optional steps and come back with Help → Setup & Safety…."
    }
}
