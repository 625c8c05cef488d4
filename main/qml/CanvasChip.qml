import QtQuick
import Pedalwick

// A minimised built-in panel's chip on the panel canvas (`canvas` is its logic, `entry` the panel's row):
// restorable while the layout is edited; a click restores, "✕" removes, a drag places it on the canvas or
// sends it back to the bar.
MinimizedChip {
    id: chip

    required property var canvas
    required property var entry

    panelId: entry.panelId
    glyph: entry.glyph
    tint: entry.tint
    title: entry.title || ""
    value: entry.value || ""
    unit: entry.unit || ""
    restorable: canvas.editing
    onRestore: canvas.restore(panelId)
    onRemove: canvas.remove(panelId)
    onDragMoved: (location) => canvas.chipMoved(panelId, location)
    onDragFinished: (location) => canvas.chipDropped(panelId, location)
}
