#pragma once
#include <QPointF>
#include <QSizeF>
#include <optional>

#include "Layout/PanelState.hpp"

// Where minimised panels' chips sit on the canvas, as fractions of its size.
namespace chips {

// The band at the bottom of the canvas in which a dropped chip goes back to the bar.
inline constexpr double barDropHeight = 44.0;
// A placed chip keeps this far (as a fraction of the canvas) from every edge.
inline constexpr double edgeMargin = 0.03;

// The centre of a placed chip on a canvas of `canvas`; absent unless the state holds both coordinates.
std::optional<QPointF> placedCentre(const PanelState& state, QSizeF canvas);

// The state to store when a chip is dropped at `end` (canvas coordinates) on a canvas last measured as
// `canvas`: the chip goes back to the bar when dropped lower than the bar band's top edge, else it is placed
// at the drop point, each fraction held within 0.03 … 0.97. Absent (nothing to store) before the canvas has
// been measured, i.e. when either dimension is not positive.
std::optional<PanelState> dropped(const PanelState& stored, QPointF end, QSizeF canvas);

}  // namespace chips
