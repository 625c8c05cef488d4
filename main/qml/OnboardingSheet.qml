import QtQuick
import Pedalwick

// The first-run setup sheet over the dimmed window: the progress header, the current step's page and the
// footer's Back and forward keys. Nothing dismisses it but completing the setup (Escape included), and while it
// is open nothing behind it takes a click, a key or a shortcut, except quitting.
Item {
    id: sheet

    required property ContentView view
    readonly property OnboardingFlow flow: view.onboarding
    // The application's own key handlers (gear shifts) leave the keys to the sheet.
    readonly property bool holdsKeys: true

    visible: view.onboardingVisible

    ModalLayer {
        anchors.fill: parent
        content: frame
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.6)
        }
    }
    Rectangle {
        id: frame
        objectName: "onboardingFrame"
        anchors.centerIn: parent
        width: 560
        height: Math.min(520, sheet.height)
        color: Theme.voidColor
        border.color: Theme.withOpacity(Theme.ink, 0.3)
        border.width: 1

        Column {
            x: 22
            y: 22
            width: frame.width - 44
            height: frame.height - 44
            spacing: 16

            Row {
                id: header
                width: parent.width
                spacing: 6
                Text {
                    id: title
                    anchors.verticalCenter: parent.verticalCenter
                    text: "PEDALWICK SETUP"
                    color: Theme.lime
                    font: Theme.pixel(10, Font.Black, 2)
                }
                Item {
                    width: Math.max(8, header.width - title.width - chips.width - 2 * header.spacing)
                    height: 1
                }
                Row {
                    id: chips
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Repeater {
                        model: sheet.flow.stepLabels
                        delegate: Rectangle {
                            required property int index
                            required property string modelData
                            readonly property bool current: index === sheet.flow.step
                            objectName: "stepChip" + index
                            width: chipText.implicitWidth + 12
                            height: chipText.implicitHeight + 6
                            color: current ? Theme.lime : "transparent"
                            Text {
                                id: chipText
                                anchors.centerIn: parent
                                text: modelData
                                textFormat: Text.PlainText
                                color: current ? Theme.panelDark : index < sheet.flow.step ? Theme.ink : Theme.inkFaint
                                font: Theme.pixel(8, Font.ExtraBold, 1)
                            }
                        }
                    }
                }
            }
            Loader {
                id: page
                objectName: "onboardingPage"
                width: parent.width
                height: parent.height - header.height - footer.height - 2 * parent.spacing
                sourceComponent: [welcomePage, safetyPage, devicesPage, accountPage, unitsPage][sheet.flow.step]
            }
            Item {
                id: footer
                width: parent.width
                height: forward.height
                ChromeButton {
                    objectName: "onboardingBack"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: sheet.flow.step > 0
                    title: "Back"
                    glyph: "◁"
                    onActivated: sheet.flow.back()
                }
                ChromeButton {
                    id: forward
                    objectName: "onboardingForward"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    title: sheet.flow.forwardTitle
                    glyph: sheet.flow.forwardGlyph
                    tint: sheet.flow.forwardTinted ? Theme.lime : "transparent"
                    opacity: sheet.flow.forwardDimmed ? 0.5 : 1.0
                    onActivated: sheet.flow.forward()
                }
            }
        }
    }

    Component {
        id: welcomePage
        OnboardingWelcome {}
    }
    Component {
        id: safetyPage
        OnboardingSafety { flow: sheet.flow }
    }
    Component {
        id: devicesPage
        OnboardingDevices { view: sheet.view }
    }
    Component {
        id: accountPage
        OnboardingAccount {
            view: sheet.view
            flow: sheet.flow
        }
    }
    Component {
        id: unitsPage
        OnboardingUnits { flow: sheet.flow }
    }
}
