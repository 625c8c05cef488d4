import QtQuick
import QtQuick.Controls
import Pedalwick

// The window's menu bar with the application's Help menu.
MenuBar {
    id: bar

    required property HelpMenu help

    font: Theme.pixel(12)
    palette.window: Theme.panelDark
    palette.base: Theme.panelDark
    palette.button: Theme.panelDark
    palette.text: Theme.ink
    palette.windowText: Theme.ink
    palette.buttonText: Theme.ink
    palette.highlight: Theme.magenta
    palette.highlightedText: Theme.ink

    Menu {
        title: "Help"
        MenuItem {
            objectName: "setupItem"
            // A single ampersand would mark the next letter as the mnemonic and vanish; a double one shows.
            text: "Setup && Safety…"
            onTriggered: bar.help.reopenSetup()
        }
        MenuItem {
            text: "Check for Updates…"
            onTriggered: bar.help.checkForUpdates()
        }
        MenuItem {
            text: "What's New"
            onTriggered: bar.help.whatsNew()
        }
        MenuItem {
            text: "Share Usage Data"
            checkable: true
            checked: bar.help.shareUsage
            // The toggle shows the stored consent; the click only asks for the change.
            onTriggered: {
                const wanted = !bar.help.shareUsage
                checked = Qt.binding(() => bar.help.shareUsage)
                bar.help.shareUsage = wanted
            }
        }
        MenuItem {
            text: "Equipment Reports…"
            onTriggered: bar.help.equipmentReports()
        }
        MenuItem {
            text: "Send Feedback…"
            onTriggered: bar.help.sendFeedback()
        }
        MenuItem {
            text: "Email Support…"
            onTriggered: bar.help.emailSupport()
        }
    }
}
