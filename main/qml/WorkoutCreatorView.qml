import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Pedalwick

// Everything inside the workout creator window: the library on the left; the header, the plan's profile,
// the step list and the footer on the right; the creator's questions and alerts over it all.
Rectangle {
    id: root

    required property CreatorModel creator
    required property CreatorAlerts alerts
    readonly property color errorColour: Theme.hex(0xFF4B4B)

    color: Theme.voidColor

    RowLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 20

        // The library: one row per plan file, the open one highlighted.
        ColumnLayout {
            Layout.preferredWidth: 220
            Layout.maximumWidth: 220
            Layout.fillHeight: true
            spacing: 8
            Text {
                text: "LIBRARY"
                font: Theme.pixel(9, Font.Black, 2)
                color: Theme.inkFaint
            }
            Text {
                visible: (root.creator?.library.length ?? 0) === 0
                text: "NO SAVED PLANS YET"
                font: Theme.pixel(9, Font.ExtraBold, 1)
                color: Theme.inkFaint
            }
            ListView {
                objectName: "library"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 4
                model: root.creator?.library ?? []
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: RowLayout {
                    id: libraryRow
                    required property string modelData
                    readonly property bool isOpen: libraryRow.modelData === (root.creator?.filePath ?? "")
                    readonly property string fileName: modelData.substring(modelData.lastIndexOf("/") + 1)
                    width: ListView.view.width
                    spacing: 4
                    Rectangle {
                        objectName: "libraryRow"
                        Layout.fillWidth: true
                        implicitHeight: rowText.implicitHeight + 10
                        color: libraryRow.isOpen ? Theme.withOpacity(Theme.amber, 0.9) : Theme.panel
                        border.color: Theme.withOpacity(Theme.ink, 0.3)
                        border.width: 1
                        Text {
                            id: rowText
                            anchors.fill: parent
                            anchors.leftMargin: 7
                            anchors.rightMargin: 7
                            verticalAlignment: Text.AlignVCenter
                            text: libraryRow.fileName.replace(/\.[^.]*$/, "")
                            elide: Text.ElideRight
                            font: Theme.pixel(11, Font.ExtraBold)
                            color: libraryRow.isOpen ? Theme.panelDark : Theme.ink
                        }
                        HoverHandler { id: rowHover }
                        ToolTip.visible: rowHover.hovered
                        ToolTip.delay: 600
                        ToolTip.text: "Edit " + libraryRow.fileName
                        TapHandler { onTapped: root.creator.load(libraryRow.modelData) }
                    }
                    CreatorSmallKey {
                        text: "✕"
                        onActivated: root.creator.remove(libraryRow.modelData)
                        HoverHandler { id: deleteHover }
                        ToolTip.visible: deleteHover.hovered
                        ToolTip.delay: 600
                        ToolTip.text: "Delete " + libraryRow.fileName
                    }
                }
            }
        }

        ColumnLayout {
            id: editor
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 14

            // The header: name, sport, hide-clock and summary on the left, the file keys at the right edge; the
            // file keys go under the rest when the window is too narrow for one line.
            Item {
                id: header
                readonly property bool oneLine: leftGroup.implicitWidth + 12 + fileKeys.implicitWidth <= width
                Layout.fillWidth: true
                implicitHeight: oneLine ? Math.max(leftGroup.implicitHeight, fileKeys.implicitHeight)
                                        : leftGroup.implicitHeight + 8 + fileKeys.implicitHeight
                Row {
                    id: leftGroup
                    spacing: 12
                    CreatorField {
                        objectName: "planName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(120, Math.min(380, header.width - 12 - sportKeys.width - clockKey.width
                                                           - (summary.visible ? summary.width + 12 : 0) - 24))
                        size: 16
                        placeholder: "Workout name"
                        text: root.creator?.name ?? ""
                        onEdited: (text) => root.creator.name = text
                    }
                    Row {
                        id: sportKeys
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        ChromeButton {
                            title: "Bike"
                            glyph: "◍"
                            tint: (root.creator?.bike ?? true) ? Theme.cyan : "transparent"
                            onActivated: root.creator.switchSport(true)
                        }
                        ChromeButton {
                            objectName: "runKey"
                            title: "Run"
                            glyph: "▷"
                            tint: (root.creator?.bike ?? true) ? "transparent" : Theme.cyan
                            onActivated: root.creator.switchSport(false)
                        }
                    }
                    ChromeButton {
                        id: clockKey
                        anchors.verticalCenter: parent.verticalCenter
                        title: "Hide clock"
                        glyph: "◌"
                        tint: (root.creator?.hideClock ?? false) ? Theme.cyan : "transparent"
                        onActivated: root.creator.toggleHideClock()
                        HoverHandler { id: clockHover }
                        ToolTip.visible: clockHover.hovered
                        ToolTip.delay: 600
                        ToolTip.text: "Hide the time and distance left while the workout runs; hold SHOW on the Plan pane to peek"
                    }
                    Text {
                        id: summary
                        objectName: "summary"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.creator?.valid ?? false
                        text: root.creator?.summary ?? ""
                        font: Theme.pixel(12, Font.Black, 1.2)
                        color: Theme.amber
                    }
                }
                Row {
                    id: fileKeys
                    anchors.right: parent.right
                    y: header.oneLine ? (header.height - height) / 2 : leftGroup.implicitHeight + 8
                    spacing: 12
                    ChromeButton { title: "New"; glyph: "＋"; onActivated: root.creator.reset() }
                    ChromeButton {
                        visible: root.creator?.hasFile ?? false
                        title: "Delete"
                        glyph: "✕"
                        onActivated: root.creator.remove(root.creator.filePath)
                    }
                    ChromeButton { title: "Open…"; glyph: "▸"; onActivated: root.creator.open() }
                    ChromeButton { title: "Guide"; glyph: "↗"; onActivated: Qt.openUrlExternally(root.creator.guide) }
                }
            }

            PixelBox {
                Layout.fillWidth: true
                Layout.preferredHeight: 190
                fill: Theme.panelDark
                border: Theme.withOpacity(Theme.ink, 0.3)
                bevel: false
                PlanProfile {
                    id: profileCanvas
                    objectName: "profile"
                    anchors.fill: parent
                }
                Binding {
                    target: profileCanvas
                    property: "profile"
                    when: root.creator !== null
                    value: root.creator?.profile
                }
            }

            // The step list: column titles over the rows (they stay while the rows scroll), the add keys after
            // the last row; a window too narrow for a row scrolls sideways.
            ListView {
                id: steps
                objectName: "stepList"
                readonly property bool bike: root.creator?.bike ?? true
                readonly property real rowWidth: Math.max(width - 12, (bike ? 634 : 614) + 130)
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: rowWidth
                flickableDirection: Flickable.AutoFlickIfNeeded
                boundsBehavior: Flickable.StopAtBounds
                model: root.creator?.rows ?? null
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
                headerPositioning: ListView.OverlayHeader
                header: Rectangle {
                    z: 2
                    width: steps.rowWidth
                    height: 22
                    color: Theme.voidColor
                    Row {
                        Repeater {
                            model: steps.bike ? [["#", 34], ["Name", 200], ["Length", 90], ["Watts", 90],
                                                 ["Ramp to", 150], ["ERG", 70]]
                                              : [["#", 34], ["Name", 200], ["Time or miles", 140], ["Pace /mi", 90],
                                                 ["Ramp to", 150]]
                            Text {
                                required property var modelData
                                width: modelData[1]
                                text: modelData[0].toUpperCase()
                                font: Theme.pixel(9, Font.Black, 1.6)
                                color: Theme.inkFaint
                            }
                        }
                    }
                }
                delegate: CreatorStepRow {
                    creator: root.creator
                    rowWidth: steps.rowWidth
                }
                footer: Row {
                    topPadding: 6
                    bottomPadding: 8
                    spacing: 8
                    ChromeButton {
                        objectName: "addStep"
                        title: "Step"
                        glyph: "＋"
                        tint: Theme.lime
                        onActivated: root.creator.addStep()
                    }
                    ChromeButton {
                        objectName: "addBlock"
                        title: "Repeat block"
                        glyph: "↻"
                        tint: Theme.violet
                        onActivated: root.creator.addBlock()
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Text {
                    objectName: "footerMessage"
                    Layout.fillWidth: true
                    text: root.creator?.message ?? ""
                    font: Theme.pixel(11, Font.Black, 1.2)
                    color: (root.creator?.valid ?? true) ? Theme.lime : root.errorColour
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                ChromeButton { title: "Close"; glyph: "✕"; onActivated: root.creator.close() }
                ChromeButton {
                    objectName: "saveKey"
                    visible: root.creator?.valid ?? false
                    title: "Save"
                    glyph: "✓"
                    tint: Theme.lime
                    shortcut: "Ctrl+S"
                    onActivated: root.creator.saveDraft()
                }
                ChromeButton {
                    visible: root.creator?.canSaveAndStart ?? false
                    title: "Save & start"
                    glyph: "▷"
                    tint: Theme.amber
                    onActivated: root.creator.saveAndStart()
                }
            }
        }
    }

    ChoiceAlert {
        objectName: "creatorQuestion"
        anchors.fill: parent
        shown: (root.alerts?.question ?? "") !== ""
        message: root.alerts?.question ?? ""
        informativeText: root.alerts?.information ?? ""
        accent: (root.alerts?.destructive ?? false) ? root.errorColour : Theme.amber
        choices: [{title: root.alerts?.confirm ?? "", tint: (root.alerts?.destructive ?? false) ? root.errorColour : Theme.amber},
                  {title: "Cancel", tint: Theme.ink}]
        onChosen: (index) => root.alerts.answer(index === 0)
    }
    ChoiceAlert {
        objectName: "creatorAlert"
        anchors.fill: parent
        shown: (root.alerts?.alert ?? "") !== ""
        message: root.alerts?.alert ?? ""
        accent: root.errorColour
        choices: [{title: "OK", tint: Theme.ink}]
        onChosen: root.alerts.dismissAlert()
    }
    FileDialog {
        id: openPanel
        title: "Open a plan"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Plan JSON (*.[jJ][sS][oO][nN])"]
        currentFolder: root.alerts?.folder ?? ""
        onAccepted: root.alerts.fileChosen(selectedFile)
        onRejected: root.alerts.fileChosen("")
    }
    Connections {
        target: root.alerts
        function onOpenPanelRequested() { openPanel.open() }
    }
}
