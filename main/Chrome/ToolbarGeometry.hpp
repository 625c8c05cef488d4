#pragma once
#include <QList>
#include <QPointF>
#include <QSizeF>

#include "Layout/PanelState.hpp"

// The movable toolbar's place: stored as fractions of the free room (the canvas less the toolbar's own
// size), so that a toolbar against an edge stays against it whatever the sizes of window and toolbar.
namespace toolbar {

// A drag starts once the pointer has moved this far.
inline constexpr double dragThreshold = 10.0;

// The free room: the canvas less the toolbar, never below 0 (a result that is not a number counts as 0).
QSizeF room(QSizeF canvas, QSizeF toolbarSize);

// The offset of the toolbar's box from the canvas's top-left corner: the stored fractions of the room plus
// the running drag, held within the room.
QPointF offset(const ToolbarState& state, QSizeF room, QSizeF drag = QSizeF(0, 0));

// Where a drag that started at the stored place (state fractions × room) ends after `translation`, with
// room read at the end: the new fractions, exactly 0 or 1 at the edges, 0 in a dimension without room; the
// orientation is kept.
ToolbarState dragEnded(const ToolbarState& state, QSizeF translation, QSizeF room);

// The stored state turned between row and column; the place is kept.
ToolbarState turned(const ToolbarState& state);

// Where the toolbar's items (the head, then the keys in their order) lie inside its box.
struct Arrangement {
    QList<QPointF> positions;  // one per item, from the box's inner top-left corner
    QSizeF size;               // the whole arrangement
};

// Items along one row, 10 points apart and centred on the row's middle; or down one column when `vertical`,
// 8 points apart and aligned to its left edge. Only an item that would pass `extent` (the room the canvas
// gives: its width for a row, its height for a column) starts a further row below (8 points apart) or column
// to the right (10 points apart), so that every key stays on the canvas; a row or column always takes its
// first item.
Arrangement arrange(const QList<QSizeF>& sizes, double extent, bool vertical);

}  // namespace toolbar
