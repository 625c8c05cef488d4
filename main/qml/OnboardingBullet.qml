import QtQuick
import Pedalwick

// A setup page's bullet: the amber "▸" and a paragraph, aligned on the first line.
Row {
    id: bullet

    property string text

    width: parent ? parent.width : implicitWidth
    spacing: 8

    Text {
        id: mark
        text: "▸"
        color: Theme.amber
        font: Theme.pixel(10, Font.Black)
        topPadding: 2
    }
    OnboardingText {
        width: bullet.width - mark.width - bullet.spacing
        text: bullet.text
    }
}
