import QtQuick
import QtQuick.Shapes
import Pedalwick

// The part of a repeat block's dashed violet outline that one row of the step list carries: both sides over the
// row's height, the top edge on the block's head, the bottom edge under its last step. `phase` is how far down
// the block's side the row begins, so the dashes run on unbroken from row to row.
Shape {
    id: outline

    property bool topEdge: false
    property bool bottomEdge: false
    property real phase: 0

    readonly property real lineWidth: 1.5
    readonly property real inset: lineWidth / 2
    readonly property real rightX: width - inset
    readonly property real lowerY: height - inset

    component DashedLine: ShapePath {
        strokeColor: Theme.withOpacity(Theme.violet, 0.6)
        strokeWidth: outline.lineWidth
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        // In units of the line's width: dashes of 5 points, gaps of 4.
        dashPattern: [5 / outline.lineWidth, 4 / outline.lineWidth]
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10
    }

    DashedLine {
        dashOffset: outline.phase / outline.lineWidth
        startX: outline.inset
        startY: 0
        PathLine { x: outline.inset; y: outline.height }
    }
    DashedLine {
        dashOffset: outline.phase / outline.lineWidth
        startX: outline.rightX
        startY: 0
        PathLine { x: outline.rightX; y: outline.height }
    }
    DashedLine {
        strokeColor: outline.topEdge ? Theme.withOpacity(Theme.violet, 0.6) : "transparent"
        startX: outline.inset
        startY: outline.inset
        PathLine { x: outline.rightX; y: outline.inset }
    }
    DashedLine {
        strokeColor: outline.bottomEdge ? Theme.withOpacity(Theme.violet, 0.6) : "transparent"
        startX: outline.inset
        startY: outline.lowerY
        PathLine { x: outline.rightX; y: outline.lowerY }
    }
}
