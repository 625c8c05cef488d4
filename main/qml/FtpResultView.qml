import QtQuick
import Pedalwick

// The sheet that announces a ramp test's FTP: "Keep riding" or "Stop workout".
Rectangle {
    id: sheet

    property FtpResultSheet sheet: null
    readonly property real innerWidth: width - 44

    width: 460
    height: 340
    color: Theme.voidColor

    Column {
        x: 22
        y: 22
        width: sheet.innerWidth
        spacing: 16

        Text {
            text: "RAMP TEST COMPLETE"
            color: Theme.lime
            font.family: Theme.fontFamily
            font.pixelSize: 10
            font.weight: Font.Black
            font.letterSpacing: 2
        }
        Column {
            width: parent.width
            spacing: 12
            Text {
                text: "Your FTP"
                color: Theme.ink
                font.pixelSize: 20
                font.bold: true
            }
            Row {
                spacing: 8
                Text {
                    id: watts
                    objectName: "ftpWatts"
                    text: sheet.sheet?.ftpText ?? ""
                    textFormat: Text.PlainText
                    color: Theme.lime
                    font.family: Theme.fontFamily
                    font.pixelSize: 56
                    font.weight: Font.Black
                    Phosphor {
                        glow: Theme.lime
                        radius: 8
                    }
                }
                Text {
                    anchors.baseline: watts.baseline
                    text: "W"
                    color: Theme.inkMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.ExtraBold
                }
            }
            Text {
                width: parent.width
                text: sheet.sheet?.bestText ?? ""
                textFormat: Text.PlainText
                color: Theme.inkMuted
                wrapMode: Text.Wrap
                font.pixelSize: 13
                lineHeightMode: Text.FixedHeight
                lineHeight: 18
            }
            Text {
                width: parent.width
                text: sheet.sheet?.adviceText ?? ""
                textFormat: Text.PlainText
                color: Theme.inkMuted
                wrapMode: Text.Wrap
                font.pixelSize: 13
                lineHeightMode: Text.FixedHeight
                lineHeight: 18
            }
        }
    }
    Item {
        x: 22
        width: sheet.innerWidth
        height: Math.max(keep.implicitHeight, stop.implicitHeight)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 22
        ChromeButton {
            id: keep
            anchors.verticalCenter: parent.verticalCenter
            title: "Keep riding"
            glyph: "▷"
            onActivated: sheet.sheet?.keepRiding()
        }
        ChromeButton {
            id: stop
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            title: "Stop workout"
            glyph: "■"
            tint: Theme.lime
            onActivated: sheet.sheet?.stop()
        }
    }
}
