import QtQuick
import Pedalwick

// The account popover's content: the title, then by the account's state the configuration line, the line that
// waits for the keyring, the sign-in line and key, or the signed-in box with its keys; last the status line
// while there is one.
Column {
    id: root

    property AccountPopover model: null
    readonly property real innerWidth: width - leftPadding - rightPadding
    readonly property color danger: Theme.hex(0xFF4B4B)

    width: 420
    padding: 14
    spacing: 10

    Text {
        text: "PEDALWICK ACCOUNT"
        color: Theme.lime
        font.family: Theme.fontFamily
        font.pixelSize: 10
        font.weight: Font.Black
        font.letterSpacing: 2
    }
    PopoverNote {
        objectName: "notConfiguredLine"
        visible: !(root.model?.configured ?? false)
        width: root.innerWidth
        text: "NO PEDALWICK SERVER CONFIGURED — WRITE ~/.config/pedalwick/account.json"
    }
    PopoverNote {
        objectName: "checkingKeyringLine"
        visible: root.model?.checkingKeyring ?? false
        width: root.innerWidth
        color: Theme.inkMuted
        text: "CHECKING THE KEYRING…"
    }
    PopoverNote {
        objectName: "signInLine"
        visible: (root.model?.configured ?? false) && !root.model.signedIn && !root.model.checkingKeyring
        width: root.innerWidth
        color: Theme.inkMuted
        text: "SIGN IN WITH EMAIL OR GOOGLE TO UPLOAD WORKOUTS TO STRAVA"
    }
    ChromeButton {
        objectName: "signInKey"
        visible: (root.model?.configured ?? false) && !root.model.signedIn && !root.model.checkingKeyring
        title: "Sign in"
        glyph: "⎆"
        tint: Theme.lime
        onActivated: root.model.signIn()
    }
    PixelBox {
        objectName: "accountBox"
        visible: root.model?.signedIn ?? false
        width: root.innerWidth
        implicitHeight: rows.implicitHeight
        fill: Qt.rgba(0, 0, 0, 0.45)
        border: Theme.lime
        bevel: false
        Column {
            id: rows
            width: parent.width
            padding: 10
            spacing: 4
            Repeater {
                model: [["SIGNED IN", root.model?.signedInRow ?? ""], ["STRAVA", root.model?.stravaRow ?? ""],
                        ["FTP", root.model?.ftpRow ?? ""]]
                delegate: Row {
                    required property var modelData
                    spacing: 8
                    Text {
                        width: 90
                        text: parent.modelData[0]
                        textFormat: Text.PlainText
                        color: Theme.inkFaint
                        font.family: Theme.fontFamily
                        font.pixelSize: 9
                        font.weight: Font.Black
                        font.letterSpacing: 1
                    }
                    Text {
                        width: rows.width - 2 * rows.padding - 98
                        text: parent.modelData[1]
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.ink
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Bold
                    }
                }
            }
        }
    }
    Row {
        objectName: "stravaKeys"
        visible: (root.model?.signedIn ?? false) && !root.model.loadingUser
        spacing: 8
        ChromeButton {
            objectName: "disconnectStravaKey"
            visible: root.model?.stravaConnected ?? false
            title: "Disconnect Strava"
            glyph: "✕"
            onActivated: root.model.disconnectStrava()
        }
        StravaConnectKey {
            objectName: "stravaConnectKey"
            visible: !(root.model?.stravaConnected ?? false)
            account: root.model?.account ?? null
        }
    }
    Row {
        objectName: "accountKeys"
        visible: root.model?.signedIn ?? false
        spacing: 8
        ChromeButton {
            id: settingsKey
            objectName: "loginSettingsKey"
            title: "Login settings"
            glyph: "⚙"
            onActivated: root.model.openLoginSettings()
        }
        Item {
            width: Math.max(0, root.innerWidth - settingsKey.width - deleteKey.width - signOutKey.width - 3 * 8)
            height: 1
        }
        ChromeButton {
            id: deleteKey
            objectName: "deleteAccountKey"
            title: "Delete account"
            glyph: "✕"
            tint: root.danger
            onActivated: root.model.askDelete()
        }
        ChromeButton {
            id: signOutKey
            objectName: "signOutKey"
            title: "Sign out"
            glyph: "⎋"
            onActivated: root.model.signOut()
        }
    }
    PopoverNote {
        objectName: "statusLine"
        visible: text !== ""
        width: root.innerWidth
        color: Theme.inkMuted
        textFormat: Text.PlainText
        text: root.model?.statusLine ?? ""
    }
}
