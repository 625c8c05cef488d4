#pragma once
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

}  // namespace toolbar
