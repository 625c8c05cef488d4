import QtQuick
import QtQuick.Controls

// A tool tip whose text is shown as it is, for texts that come from outside such as file names: the standard
// tool tip would take markup in them for rich text, draw it and fetch the images it names.
ToolTip {
    id: tip

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.palette.toolTipText
    }
}
