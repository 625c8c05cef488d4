import QtQuick
import QtQuick.Window

Window {
    id: window
    width: 1280
    height: 800
    visible: true
    title: "Pedalwick"
    color: "#08041A"

    Text {
        anchors.centerIn: parent
        text: "PEDALWICK"
        color: "#F3EBFF"
        font.family: "monospace"
        font.bold: true
        font.pixelSize: 32
    }
}
