import QtQuick
import QtQuick.Controls
import Pedalwick

// The account and Strava: a checklist of the sign-in and the Strava link, each with its key while it can be
// done from here, and the account's status line.
Column {
    id: page

    required property ContentView view
    required property OnboardingFlow flow
    readonly property AccountStore account: view.accountStore as AccountStore
    readonly property bool signedIn: account?.signedIn ?? false
    readonly property bool stravaConnected: account?.stravaConnected ?? false
    // Signed in, the Strava link is unknown until the user has loaded: no key sends the rider to Strava meanwhile.
    readonly property bool loadingUser: signedIn && !(account?.hasUser ?? false)
    readonly property string status: account?.status ?? ""

    spacing: 12

    OnboardingText {
        heading: true
        text: "Push workouts to Strava"
    }
    OnboardingText {
        text: "Sign in to your PedalWick account with email or Google, then connect Strava. When a workout ends, PedalWick asks whether to push it or trash it. Optional: you can also save a TCX file from any workout and upload it yourself."
    }
    PixelBox {
        width: page.width
        implicitHeight: checklist.height + 24
        fill: Qt.rgba(0, 0, 0, 0.45)
        border: Theme.lime
        bevel: false

        Column {
            id: checklist
            x: 12
            y: 12
            width: page.width - 24
            spacing: 10
            OnboardingCheckRow {
                objectName: "accountRow"
                width: checklist.width
                title: "PedalWick account"
                done: page.signedIn
                detail: page.signedIn ? (page.account.email !== "" ? page.account.email : "signed in") : ""
                ChromeButton {
                    objectName: "setupSignIn"
                    visible: (page.account?.configured ?? false) && !page.signedIn
                    title: "Sign in"
                    glyph: "⎆"
                    tint: Theme.lime
                    onActivated: page.account.signIn()
                }
            }
            OnboardingCheckRow {
                objectName: "stravaRow"
                width: checklist.width
                title: "Strava"
                done: page.stravaConnected
                detail: page.loadingUser ? "loading…" : page.stravaConnected ? page.flow.stravaDetail : ""
                StravaConnectKey {
                    visible: page.signedIn && !page.loadingUser && !page.stravaConnected
                    account: page.account
                }
            }
        }
    }
    Row {
        objectName: "accountStatusRow"
        visible: page.status !== ""
        width: page.width
        spacing: 8
        BusyIndicator {
            visible: page.account?.busy ?? false
            running: visible
            width: 16
            height: 16
            palette.dark: Theme.lime
        }
        Text {
            width: page.width - 24
            text: page.status.toUpperCase()
            color: Theme.inkMuted
            font: Theme.pixel(9, Font.ExtraBold, 1)
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
    Text {
        text: "COMPATIBLE WITH STRAVA"
        color: Theme.inkFaint
        font: Theme.pixel(8, Font.ExtraBold, 1.2)
    }
}
