/*
 * Converts between chip positions in canvas coordinates and stored fractions, so a placed chip
 * keeps its relative place when the canvas is resized.
 */
#include "Chrome/ChipGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace chips {

namespace {

double placedFraction(double position, double extent) {
    const double fraction = position / extent;
    // NaN would pass through the min and max below unchanged and end up in the stored state.
    if (std::isnan(fraction)) return edgeMargin;
    return std::min(std::max(fraction, edgeMargin), 1.0 - edgeMargin);
}

}  // namespace

std::optional<QPointF> placedCentre(const PanelState& state, QSizeF canvas) {
    if (!state.chipX || !state.chipY) return std::nullopt;
    return QPointF(*state.chipX * canvas.width(), *state.chipY * canvas.height());
}

std::optional<PanelState> dropped(const PanelState& stored, QPointF end, QSizeF canvas) {
    if (!(canvas.width() > 0) || !(canvas.height() > 0)) return std::nullopt;
    // On a canvas 600 high, y = 560 is past 556 and returns to the bar; exactly 556 is still
    // placed.
    if (end.y() > canvas.height() - barDropHeight) return stored.withChip(std::nullopt);
    return stored.withChip(QPointF(placedFraction(end.x(), canvas.width()), placedFraction(end.y(), canvas.height())));
}

}  // namespace chips
