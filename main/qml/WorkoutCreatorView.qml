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
    // The question "Save & start" asks before it starts over a finished workout that waits unpushed.
    property PushFirstQuestion startQuestion: null
    readonly property color errorColour: Theme.hex(0xFF4B4B)
    readonly property real margin: 20
    readonly property real libraryWidth: 220
    // The editor column's width, known from the window's before the layout runs: what depends on it (the header's
    // lines) is settled when the layout asks for it.
    readonly property real editorWidth: width - 2 * margin - libraryWidth - margin

    color: Theme.voidColor

    RowLayout {
        anchors.fill: parent
        anchors.margins: root.margin
        spacing: root.margin

        // The library: one row per plan file, the open one highlighted.
        ColumnLayout {
            Layout.preferredWidth: root.libraryWidth
            Layout.maximumWidth: root.libraryWidth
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
                ScrollBar.vertical: ScrollBar {
                    policy: parent.contentHeight > parent.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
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
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.pixel(11, Font.ExtraBold)
                            color: libraryRow.isOpen ? Theme.panelDark : Theme.ink
                        }
                        HoverHandler { id: rowHover }
                        PlainToolTip {
                            visible: rowHover.hovered
                            delay: 600
                            text: "Edit " + libraryRow.fileName
                        }
                        TapHandler { onTapped: root.creator.load(libraryRow.modelData) }
                    }
                    CreatorSmallKey {
                        text: "✕"
                        onActivated: root.creator.remove(libraryRow.modelData)
                        HoverHandler { id: deleteHover }
                        PlainToolTip {
                            visible: deleteHover.hovered
                            delay: 600
                            text: "Delete " + libraryRow.fileName
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The header: name, sport, hide-clock and summary on the left, the file keys at the right edge, on one
            // line while the name field can keep a useful width; otherwise the summary and the file keys go on a
            // second line. The summary's room is kept while an invalid draft hides it, so that the header keeps
            // its lines, and the rows their places, whatever the draft.
            Item {
                id: header
                objectName: "header"
                readonly property real gap: 12
                readonly property real shortestName: 160
                readonly property real summaryWidth: Math.max(summaryRoom.width, summary.implicitWidth) + gap
                readonly property real besideName: gap + sportKeys.implicitWidth + gap + clockKey.implicitWidth
                readonly property bool oneLine: shortestName + besideName + summaryWidth + gap
                                                + fileKeys.implicitWidth <= root.editorWidth
                readonly property real firstLine: Math.max(nameField.implicitHeight, sportKeys.implicitHeight,
                                                           clockKey.implicitHeight)
                readonly property real secondLine: Math.max(summary.implicitHeight, fileKeys.implicitHeight)
                width: parent.width
                height: oneLine ? Math.max(firstLine, secondLine) : firstLine + 8 + secondLine

                CreatorField {
                    id: nameField
                    objectName: "planName"
                    y: (header.firstLine - height) / 2
                    width: Math.min(380, root.editorWidth - header.besideName
                                         - (header.oneLine ? header.summaryWidth + header.gap + fileKeys.implicitWidth : 0))
                    size: 16
                    placeholder: "Workout name"
                    text: root.creator?.name ?? ""
                    onEdited: (text) => root.creator.name = text
                }
                Row {
                    id: sportKeys
                    x: nameField.width + header.gap
                    y: (header.firstLine - height) / 2
                    spacing: 6
                    ChromeButton {
                        objectName: "bikeKey"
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
                    objectName: "hideClockKey"
                    x: sportKeys.x + sportKeys.width + header.gap
                    y: (header.firstLine - height) / 2
                    title: "Hide clock"
                    glyph: "◌"
                    tint: (root.creator?.hideClock ?? false) ? Theme.cyan : "transparent"
                    onActivated: root.creator.toggleHideClock()
                    ToolTip.visible: clockKey.hovering
                    ToolTip.delay: 600
                    ToolTip.text: "Hide the time and distance left while the workout runs; hold SHOW on the Plan pane to peek"
                }
                TextMetrics {
                    id: summaryRoom
                    font: summary.font
                    text: "≈ 8:88:88  ·  88 STEPS"
                }
                Text {
                    id: summary
                    objectName: "summary"
                    x: header.oneLine ? clockKey.x + clockKey.width + header.gap : 0
                    y: header.oneLine ? (header.firstLine - height) / 2
                                      : header.firstLine + 8 + (header.secondLine - height) / 2
                    visible: root.creator?.valid ?? false
                    text: root.creator?.summary ?? ""
                    textFormat: Text.PlainText
                    font: Theme.pixel(12, Font.Black, 1.2)
                    color: Theme.amber
                }
                Row {
                    id: fileKeys
                    objectName: "fileKeys"
                    anchors.right: parent.right
                    y: header.oneLine ? (header.firstLine - height) / 2
                                      : header.firstLine + 8 + (header.secondLine - height) / 2
                    spacing: header.gap
                    ChromeButton { objectName: "newKey"; title: "New"; glyph: "＋"; onActivated: root.creator.reset() }
                    ChromeButton {
                        objectName: "deleteKey"
                        visible: root.creator?.hasFile ?? false
                        title: "Delete"
                        glyph: "✕"
                        onActivated: root.creator.remove(root.creator.filePath)
                    }
                    ChromeButton { objectName: "openKey"; title: "Open…"; glyph: "▸"; onActivated: root.creator.open() }
                    ChromeButton {
                        objectName: "guideKey"
                        title: "Guide"
                        glyph: "↗"
                        onActivated: root.creator.openGuide()
                    }
                }
            }

            // The profile, the step list and the footer, under the header. The header lies outside the layout, so
            // that the rows move with its height at once: a layout may keep the height a child had before the
            // window first laid it out.
            ColumnLayout {
                id: editor
                anchors.fill: parent
                anchors.topMargin: header.height + spacing
                spacing: 14

                PixelBox {
                    // The profile fills the box, so the box's own size would follow the width the column gives it.
                    implicitWidth: 0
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
                // the last row; a window too narrow for a row scrolls sideways. The scroll bars show whenever there
                // is more to scroll to, and the rows end beside and above them.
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
                    rightMargin: rowsBar.visible ? rowsBar.width : 0
                    bottomMargin: columnsBar.visible ? columnsBar.height : 0
                    ScrollBar.vertical: ScrollBar {
                        id: rowsBar
                        objectName: "stepRowsBar"
                        policy: steps.contentHeight + steps.bottomMargin > steps.height ? ScrollBar.AlwaysOn
                                                                                        : ScrollBar.AlwaysOff
                    }
                    ScrollBar.horizontal: ScrollBar {
                        id: columnsBar
                        objectName: "stepColumnsBar"
                        policy: steps.contentWidth > steps.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    }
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
                                    textFormat: Text.PlainText
                                    font: Theme.pixel(9, Font.Black, 1.6)
                                    color: Theme.inkFaint
                                }
                            }
                        }
                    }
                    delegate: CreatorStepRow {
                        id: stepRow
                        creator: root.creator
                        rowWidth: steps.rowWidth
                        onAddingBlockStep: root.creator.addBlockStep(stepRow.entryId)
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

                // The footer: the message, up to two lines, then the keys at the right edge (only those shown take
                // room). It keeps the room of two lines whatever the message, so its height never follows its width.
                Item {
                    id: footer
                    objectName: "footer"
                    Layout.fillWidth: true
                    implicitHeight: Math.max(2 * messageMetrics.height, footerKeys.implicitHeight)
                    FontMetrics {
                        id: messageMetrics
                        font: footerMessage.font
                    }
                    Text {
                        id: footerMessage
                        objectName: "footerMessage"
                        anchors.verticalCenter: parent.verticalCenter
                        width: footer.width - footerKeys.width - 10
                        text: root.creator?.message ?? ""
                        textFormat: Text.PlainText
                        font: Theme.pixel(11, Font.Black, 1.2)
                        color: (root.creator?.valid ?? true) ? Theme.lime : root.errorColour
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Row {
                        id: footerKeys
                        objectName: "footerKeys"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        ChromeButton { objectName: "closeKey"; title: "Close"; glyph: "✕"; onActivated: root.creator.close() }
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
                            objectName: "saveAndStartKey"
                            visible: root.creator?.canSaveAndStart ?? false
                            title: "Save & start"
                            glyph: "▷"
                            tint: Theme.amber
                            onActivated: root.creator.saveAndStart()
                        }
                    }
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
    PushFirstAlert {
        objectName: "creatorStartQuestion"
        anchors.fill: parent
        question: root.startQuestion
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
