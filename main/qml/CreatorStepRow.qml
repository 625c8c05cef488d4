import QtQuick
import Pedalwick

// One row of the creator's step list: a single step (with the move, copy and remove keys), a repeat block's
// head, or a step inside a block (with its remove key). The row's values come from the step list's model;
// every edit goes to the creator by the row's entry and step ids.
Item {
    id: row

    required property CreatorModel creator
    required property string kind
    required property string entryId
    required property string stepId
    required property string number
    required property string name
    required property string duration
    required property string watts
    required property string toWatts
    required property string pace
    required property string toPace
    required property bool ramp
    required property bool erg
    required property bool miles
    required property string repeatCount
    required property int index
    required property int placeInBlock
    required property bool endsBlock
    property real rowWidth: 600

    readonly property bool bike: creator?.bike ?? true
    readonly property bool inBlock: kind !== "step"
    // Inside a repeat block's outline the rows keep this far from it; entries keep `gap` apart.
    readonly property real padding: inBlock ? 10 : 0
    readonly property real gap: 6
    readonly property real headRowHeight: padding + head.implicitHeight + gap
    readonly property real stepRowHeight: cells.implicitHeight + gap

    width: rowWidth
    height: kind === "block" ? headRowHeight : stepRowHeight + (endsBlock ? padding : 0)

    // The block's own Step key; the list adds the step and brings it into view.
    signal addingBlockStep()

    function set(field, text) { creator.setStepField(entryId, stepId, field, text) }

    CreatorBlockOutline {
        objectName: "blockOutline"
        visible: row.inBlock
        width: parent.width
        height: row.endsBlock ? cells.implicitHeight + row.padding : parent.height
        topEdge: row.kind === "block"
        bottomEdge: row.endsBlock
        phase: row.kind === "block" ? 0 : row.headRowHeight + row.placeInBlock * row.stepRowHeight
    }

    Item {
        id: head
        visible: row.kind === "block"
        x: row.padding
        y: row.padding
        width: row.width - 2 * row.padding
        implicitHeight: Math.max(headTitle.implicitHeight, headKeys.implicitHeight)
        height: implicitHeight
        Row {
            id: headTitle
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "↻ REPEAT"
                font: Theme.pixel(11, Font.Black, 1.4)
                color: Theme.violet
            }
            CreatorField {
                objectName: "repeatCount"
                anchors.verticalCenter: parent.verticalCenter
                width: 50
                placeholder: "3"
                text: row.repeatCount
                onEdited: (text) => row.creator.setRepeatCount(row.entryId, text)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "×"
                font: Theme.pixel(12, Font.Black)
                color: Theme.violet
            }
        }
        Row {
            id: headKeys
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            ChromeButton {
                objectName: "addBlockStep"
                anchors.verticalCenter: parent.verticalCenter
                title: "Step"
                glyph: "＋"
                onActivated: row.addingBlockStep()
            }
            EntryKeys {
                anchors.verticalCenter: parent.verticalCenter
                creator: row.creator
                entryId: row.entryId
            }
        }
    }

    Row {
        id: cells
        visible: row.kind !== "block"
        x: row.padding
        Text {
            width: 34
            anchors.verticalCenter: parent.verticalCenter
            text: row.number
            textFormat: Text.PlainText
            font: Theme.pixel(11, Font.Black)
            color: Theme.inkMuted
        }
        Item {
            width: 200
            height: nameField.height
            CreatorField {
                id: nameField
                objectName: "stepName" + row.number
                width: 188
                placeholder: "Name"
                text: row.name
                onEdited: (text) => row.set("name", text)
            }
        }
        Item {
            width: row.bike ? 90 : 140
            height: lengthField.height
            Row {
                spacing: 6
                CreatorField {
                    id: lengthField
                    objectName: "stepLength" + row.number
                    width: 78
                    placeholder: row.miles && !row.bike ? "mi" : "m:ss"
                    text: row.duration
                    onEdited: (text) => row.set("duration", text)
                }
                CreatorSmallKey {
                    visible: !row.bike
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.miles ? "MI" : "TIME"
                    lit: row.miles
                    onActivated: row.creator.toggleMiles(row.entryId, row.stepId)
                }
            }
        }
        Item {
            width: 90
            height: targetField.height
            CreatorField {
                id: targetField
                objectName: "stepTarget" + row.number
                width: 78
                placeholder: row.bike ? "W" : "m:ss"
                text: row.bike ? row.watts : row.pace
                onEdited: (text) => row.set(row.bike ? "watts" : "pace", text)
            }
        }
        Row {
            width: 150
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            CreatorSmallKey {
                anchors.verticalCenter: parent.verticalCenter
                text: row.ramp ? "→" : "—"
                lit: row.ramp
                onActivated: row.creator.toggleRamp(row.entryId, row.stepId)
            }
            CreatorField {
                visible: row.ramp
                width: 78
                placeholder: row.bike ? "W" : "m:ss"
                text: row.bike ? row.toWatts : row.toPace
                onEdited: (text) => row.set(row.bike ? "toWatts" : "toPace", text)
            }
        }
        Item {
            visible: row.bike
            width: 70
            height: ergKey.height
            anchors.verticalCenter: parent.verticalCenter
            CreatorSmallKey {
                id: ergKey
                objectName: "stepErg" + row.number
                text: row.erg ? "ON" : "OFF"
                lit: row.erg
                onActivated: row.creator.toggleErg(row.entryId, row.stepId)
            }
        }
        Item {
            width: Math.max(8, row.rowWidth - 2 * row.padding - 34 - 200 - (row.bike ? 90 : 140) - 90 - 150
                            - (row.bike ? 70 : 0) - keys.width)
            height: 1
        }
        Item {
            id: keys
            objectName: "stepKeys" + row.number
            width: row.inBlock ? removeKey.width : entryKeys.width
            height: Math.max(removeKey.height, entryKeys.height)
            anchors.verticalCenter: parent.verticalCenter
            EntryKeys {
                id: entryKeys
                visible: !row.inBlock
                creator: row.creator
                entryId: row.entryId
            }
            CreatorSmallKey {
                id: removeKey
                visible: row.inBlock
                text: "✕"
                onActivated: row.creator.removeStep(row.entryId, row.stepId)
            }
        }
    }

    // The move, copy and remove keys of an entry (a single step, or a block as a whole).
    component EntryKeys: Row {
        id: entryKeyRow
        property CreatorModel creator
        property string entryId
        spacing: 4
        CreatorSmallKey { text: "↑"; onActivated: entryKeyRow.creator.moveEntry(entryKeyRow.entryId, -1) }
        CreatorSmallKey { text: "↓"; onActivated: entryKeyRow.creator.moveEntry(entryKeyRow.entryId, 1) }
        CreatorSmallKey { text: "⧉"; onActivated: entryKeyRow.creator.duplicateEntry(entryKeyRow.entryId) }
        CreatorSmallKey { text: "✕"; onActivated: entryKeyRow.creator.removeEntry(entryKeyRow.entryId) }
    }
}
