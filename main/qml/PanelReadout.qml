import QtQuick
import Pedalwick

// What a built-in panel reads: the value with its unit, the secondary clock, the detail line and the
// progress bar along the bottom edge, all in the panel kind's tint.
Item {
    id: readout

    property string value
    property string unit
    property string detail
    property bool detailAlert: false  // a warning: drawn in amber
    property var progress  // a number 0 … 1, or undefined for no bar
    property var clock     // {label, value}, or undefined
    property color tint: Theme.cyan

    implicitWidth: 216
    implicitHeight: row.height + (detailText.visible ? detailText.implicitHeight + 7 : 0)

    // The reading line takes the height the detail leaves; its texts stand on one baseline, and the line as a
    // whole (the clock hanging below the baseline included) is centred in that height.
    Item {
        id: readingLine
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 9; rightMargin: 9 }
        anchors.bottom: detailText.visible ? detailText.top : parent.bottom

        Item {
            id: row
            readonly property real baselineY: Math.max(valueText.baselineOffset,
                                                      clockColumn.visible ? clockLabel.baselineOffset : 0)
            width: parent.width
            height: Math.max(valueText.y + valueText.height,
                             clockColumn.visible ? clockColumn.y + clockColumn.height : 0)
            anchors.verticalCenter: parent.verticalCenter

            Text {
                id: valueText
                objectName: "readoutValue"
                x: 0
                y: row.baselineY - baselineOffset
                width: Math.min(implicitWidth,
                                row.width - (unitText.visible ? unitText.implicitWidth + 5 : 0)
                                - (clockColumn.visible ? clockColumn.width + 5 : 0))
                text: readout.value
                textFormat: Text.PlainText
                font: Theme.pixel(36, Font.Black)
                color: Theme.ink
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.round(36 * 0.55)
                elide: Text.ElideRight
                maximumLineCount: 1
                Phosphor { glow: readout.tint; radius: 7 }
            }
            Text {
                id: unitText
                objectName: "readoutUnit"
                visible: readout.unit.length > 0
                x: valueText.x + valueText.width + 5
                y: row.baselineY - baselineOffset
                text: readout.unit.toUpperCase()
                textFormat: Text.PlainText
                font: Theme.pixel(11, Font.ExtraBold)
                color: readout.tint
            }
            Column {
                id: clockColumn
                objectName: "readoutClock"
                visible: readout.clock !== undefined && readout.clock !== null
                x: row.width - width
                y: row.baselineY - clockLabel.baselineOffset
                spacing: 1
                Text {
                    id: clockLabel
                    anchors.right: parent.right
                    text: clockColumn.visible ? String(readout.clock.label).toUpperCase() : ""
                    textFormat: Text.PlainText
                    font: Theme.pixel(8, Font.ExtraBold, 1)
                    color: readout.tint
                }
                Text {
                    anchors.right: parent.right
                    text: clockColumn.visible ? readout.clock.value : ""
                    textFormat: Text.PlainText
                    font: Theme.pixel(20, Font.Black)
                    color: Theme.ink
                    Phosphor { glow: readout.tint; radius: 5 }
                }
            }
        }
    }

    Text {
        id: detailText
        objectName: "readoutDetail"
        visible: readout.detail.length > 0
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        anchors { leftMargin: 9; rightMargin: 9; bottomMargin: 7 }
        text: readout.detail.toUpperCase()
        textFormat: Text.PlainText
        font: Theme.pixel(9, Font.ExtraBold, 1.1)
        color: readout.detailAlert ? Theme.amber : Theme.inkMuted
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.round(9 * 0.6)
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Rectangle {
        objectName: "readoutProgress"
        visible: typeof readout.progress === "number"
        anchors { left: parent.left; bottom: parent.bottom }
        height: 3
        // Whole points: a step of an hour moves the bar a point every 17 s, not a sliver at every tick.
        width: visible ? Math.round(readout.width * Math.max(0, Math.min(1, readout.progress))) : 0
        color: readout.tint
    }
}
