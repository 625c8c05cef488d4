#include "Chrome/ToolbarGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace toolbar {

namespace {

double freeLength(double canvas, double own) {
    const double length = canvas - own;
    return std::isnan(length) ? 0.0 : std::max(length, 0.0);
}

double within(double value, double low, double high) {
    if (std::isnan(value)) return low;
    return std::min(std::max(value, low), high);
}

double endFraction(double stored, double translation, double room) {
    if (!(room > 0)) return 0.0;
    return within((stored * room + translation) / room, 0.0, 1.0);
}

}  // namespace

QSizeF room(QSizeF canvas, QSizeF toolbarSize) {
    return {freeLength(canvas.width(), toolbarSize.width()), freeLength(canvas.height(), toolbarSize.height())};
}

QPointF offset(const ToolbarState& state, QSizeF room, QSizeF drag) {
    return {within(state.x * room.width() + drag.width(), 0.0, room.width()),
            within(state.y * room.height() + drag.height(), 0.0, room.height())};
}

ToolbarState dragEnded(const ToolbarState& state, QSizeF translation, QSizeF room) {
    return {endFraction(state.x, translation.width(), room.width()),
            endFraction(state.y, translation.height(), room.height()), state.vertical};
}

ToolbarState turned(const ToolbarState& state) { return {state.x, state.y, !state.vertical}; }

}  // namespace toolbar
