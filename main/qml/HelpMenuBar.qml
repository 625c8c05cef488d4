import QtQuick
import QtQuick.Controls
import Pedalwick

// The window's menu bar with the application's Help menu. The "Help" title is lit while it is pressed or its
// menu is open, and only then: a click on it opens the menu, or closes it when open; Escape, a chosen entry or
// a press elsewhere closes it.
Control {
    id: bar

    required property HelpMenu help

    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight)
    font: Theme.pixel(12)
    palette.window: Theme.panelDark
    palette.base: Theme.panelDark
    palette.button: Theme.panelDark
    palette.text: Theme.ink
    palette.windowText: Theme.ink
    palette.buttonText: Theme.ink
    palette.highlight: Theme.magenta
    palette.highlightedText: Theme.ink

    background: Rectangle {
        implicitHeight: 20
        color: bar.palette.window
        Rectangle {
            y: parent.height - height
            width: parent.width
            height: 1
            color: Qt.darker(bar.palette.window, 1.2)
        }
    }
    contentItem: Row {
        AbstractButton {
            id: title
            objectName: "helpTitle"
            // The menu it opens (the tests find the title by it).
            readonly property Menu menu: helpMenu
            readonly property bool lit: down || helpMenu.visible

            text: "Help"
            implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
            padding: 6
            focusPolicy: Qt.NoFocus
            contentItem: Text {
                text: title.text
                textFormat: Text.PlainText
                font: title.font
                color: title.lit ? title.palette.highlightedText : title.palette.text
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitWidth: 20
                implicitHeight: 20
                color: title.palette.highlight
                visible: title.lit
            }
            onClicked: helpMenu.visible ? helpMenu.close() : helpMenu.open()

            Menu {
                id: helpMenu
                y: title.height
                // A press on the title is the title's own: it closes the open menu by its click.
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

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
    }
}
