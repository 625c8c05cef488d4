/*
 * Works out where a panel is drawn during a gesture and which state the finished gesture leaves.
 * Stored centres are fractions of the canvas, so they are multiplied by its size to get points and
 * divided by it again before storing. For drawing, `live` feeds `drawnScale` and `drawnCentre`,
 * `drawnBox` combines those two, and `fitBox` then adjusts the box to the room there is.
 * `endResize` calls `live` again, so both phases follow the same arithmetic. The functions share
 * no state and leave their inputs unchanged.
 */
#include "Panels/PanelGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace panel_geometry {
namespace {

// The end functions divide by the canvas size, so this check has to pass before they do.
bool usable(Size canvas) {
    return std::isfinite(canvas.width) && std::isfinite(canvas.height) && canvas.width > 0 && canvas.height > 0;
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// The move along one axis that brings [start, start + extent) inside [0, room), keeping the start inside
// when it cannot all fit.
double inside(double start, double extent, double room) {
    // The start is checked last and therefore wins. With room 800, a start of 700 and an extent of
    // 221 give -121. A start of 0 and an extent of 900 first give -100, which would push the start
    // out, so the result returns to 0.
    double shift = 0;
    if (start + extent > room) shift = room - (start + extent);
    if (start + shift < 0) shift = -start;
    return shift;
}

// The comparisons are strict, so rectangles that merely touch do not overlap. A box that `fitBox`
// puts exactly at the bottom of `keepOut` thus counts as clear.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

double clampScale(double x) {
    // NaN must be caught first, because every comparison with it is false and `std::clamp` would
    // hand it back. Infinities need no such care and end at a limit.
    if (std::isnan(x)) return 1;
    return std::clamp(x, 0.5, 3.0);
}

double clamp01(double x) {
    if (std::isnan(x)) return 0.5;
    return std::clamp(x, 0.05, 0.95);
}

// The sign turns a drag into growth: pulling the leading edge 20 to the left is a translation of
// -20, and times -1 it widens the panel by 20. An edge with 0 leaves that axis alone.
int pullX(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::leading:
    case ResizeEdge::topLeading:
    case ResizeEdge::bottomLeading: return -1;
    case ResizeEdge::trailing:
    case ResizeEdge::topTrailing:
    case ResizeEdge::bottomTrailing: return 1;
    case ResizeEdge::top:
    case ResizeEdge::bottom: return 0;
    }
    return 0;
}

int pullY(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::top:
    case ResizeEdge::topLeading:
    case ResizeEdge::topTrailing: return -1;
    case ResizeEdge::bottom:
    case ResizeEdge::bottomLeading:
    case ResizeEdge::bottomTrailing: return 1;
    case ResizeEdge::leading:
    case ResizeEdge::trailing: return 0;
    }
    return 0;
}

// Dragging the trailing edge of a 216 wide panel by 54 at scale 1 gives a scale change of 0.25 and
// a centre move of 27. The width grows by 54, half of it on each side of the centre, so the move
// keeps the leading edge in place.
ResizeLive live(ResizeEdge edge, Size translation, Size base, Size scale) {
    // A base below 1 or not finite becomes 1, which keeps the divisions below finite.
    const double w = std::max(1.0, finiteOr(base.width, 1));
    const double h = std::max(1.0, finiteOr(base.height, 1));
    const int sx = pullX(edge);
    const int sy = pullY(edge);
    ResizeLive result;
    result.dScale.width = finiteOr(translation.width, 0) * sx / w;
    result.dScale.height = finiteOr(translation.height, 0) * sy / h;
    // The clamped change is used so that the panel stops moving once its scale reaches a limit. At
    // scale 2.9, a drag of 108 on a 216 base asks for 0.5 but only 0.1 is left, so the centre
    // moves 10.8 and not 54.
    result.dCenter.width = (clampScale(scale.width + result.dScale.width) - scale.width) * sx * w * 0.5;
    result.dCenter.height = sy * (clampScale(scale.height + result.dScale.height) - scale.height) * h * 0.5;
    return result;
}

// The resize is added before the pinch multiplies, and the limit applies once to the result: (1 +
// 0.5) * 3 is 4.5 and is drawn at 3.
Size drawnScale(const PanelState& state, const LiveState& live) {
    return {clampScale((state.scaleX + live.resize.dScale.width) * live.pinchScale),
            clampScale((state.scaleY + live.resize.dScale.height) * live.pinchScale)};
}

// The centre is not limited here, so it follows the drag all the way; `clamp01` applies only when
// the gesture ends.
Size drawnCentre(const PanelState& state, Size canvas, const LiveState& live) {
    return {state.x * canvas.width + live.resize.dCenter.width + live.dragOffset.width,
            state.y * canvas.height + live.resize.dCenter.height + live.dragOffset.height};
}

Rect drawnBox(const PanelState& state, Size canvas, const LiveState& live, Size laidOut) {
    const Size scale = drawnScale(state, live);
    const Size centre = drawnCentre(state, canvas, live);
    const double width = laidOut.width * scale.width;
    const double height = laidOut.height * scale.height;
    return {centre.width - width / 2, centre.height - height / 2, width, height};
}

Fit fitBox(Rect box, Size reach, Size canvas, Rect keepOut) {
    // Writing `!(width > 0)` also catches NaN, which `width <= 0` would let through. Such input
    // comes back unchanged with factor 1.
    if (!usable(canvas) || !std::isfinite(box.x) || !std::isfinite(box.y) || !(box.width > 0) ||
        !(box.height > 0) || !std::isfinite(box.width) || !std::isfinite(box.height)) {
        return {box, 1};
    }
    const Size shadow{std::max(0.0, finiteOr(reach.width, 0)), std::max(0.0, finiteOr(reach.height, 0))};
    // The box scaled by `factor`, centred on `cx` with its top at `top`; and its size with its shadow.
    const auto scaled = [&](double factor, double cx, double top) {
        return Rect{cx - box.width * factor / 2, top, box.width * factor, box.height * factor};
    };
    const auto extent = [&](const Rect& r, double factor) {
        return Size{r.width + shadow.width * factor, r.height + shadow.height * factor};
    };

    // The shadow shrinks with the box, so both count: a box of 490 with a shadow of 10 in a canvas
    // 400 wide gets 0.8, drawn as 392 plus 8. The 1.0 prevents enlarging.
    double factor =
        std::min({1.0, canvas.width / (box.width + shadow.width), canvas.height / (box.height + shadow.height)});
    const double cx = box.x + box.width / 2;
    // Adding half of the lost height to the top keeps the vertical centre where it was.
    Rect drawn = scaled(factor, cx, box.y + box.height * (1 - factor) / 2);
    Size size = extent(drawn, factor);
    drawn.x += inside(drawn.x, size.width, canvas.width);
    drawn.y += inside(drawn.y, size.height, canvas.height);
    // Only the box itself is tested against `keepOut`, not its shadow.
    if (keepOut.width <= 0 || keepOut.height <= 0 || !overlaps(drawn, keepOut)) return {drawn, factor};

    const double below = keepOut.y + keepOut.height;
    const double down = below - drawn.y;
    const double right = keepOut.x + keepOut.width - drawn.x;
    const bool fitsBelow = drawn.y + down + size.height <= canvas.height;
    const bool fitsBeside = drawn.x + right + size.width <= canvas.width;
    // The shorter move wins if both fit, and a tie goes below. With `keepOut` 300 by 40 at the
    // origin and a box at (100, 20), down is 20 and right is 200, so the box moves down.
    if (fitsBeside && (!fitsBelow || right < down)) {
        drawn.x += right;
    } else if (fitsBelow) {
        drawn.y += down;
    } else {
        // Smaller still, to fit under it.
        const double room = canvas.height - below;
        // With no room left below, the factor stays as it was, since a zero or negative one would
        // make the box vanish or flip.
        if (room > 0) factor = std::min(factor, room / (box.height + shadow.height));
        // `factor` is the total reduction, so it is applied to the original box; applying it to
        // `drawn` would shrink twice. The horizontal centre comes from `drawn` to keep the earlier
        // slide.
        drawn = scaled(factor, drawn.x + drawn.width / 2, below);
        size = extent(drawn, factor);
        drawn.x += inside(drawn.x, size.width, canvas.width);
    }
    return {drawn, factor};
}

std::optional<PanelState> endMove(const PanelState& state, Size canvas, Size translation) {
    if (!usable(canvas)) return std::nullopt;
    PanelState next = state;
    // On a canvas 800 wide, a centre of 0.5 moved by 80 becomes 0.6. A translation that is not
    // finite counts as no movement.
    next.x = clamp01((state.x * canvas.width + finiteOr(translation.width, 0)) / canvas.width);
    next.y = clamp01((state.y * canvas.height + finiteOr(translation.height, 0)) / canvas.height);
    return next;
}

PanelState endPinch(const PanelState& state, double magnification) {
    const double m = std::isnan(magnification) ? 1.0 : magnification;
    PanelState next = state;
    next.scaleX = clampScale(state.scaleX * m);
    next.scaleY = clampScale(state.scaleY * m);
    return next;
}

std::optional<PanelState> endResize(const PanelState& state, Size canvas, ResizeEdge edge, Size translation,
                                    Size base) {
    if (!usable(canvas)) return std::nullopt;
    // `dScale` comes back unclamped and is limited below, while `dCenter` already allows for the
    // scale limits.
    const ResizeLive change = live(edge, translation, base, {state.scaleX, state.scaleY});
    PanelState next = state;
    next.x = clamp01((state.x * canvas.width + change.dCenter.width) / canvas.width);
    next.y = clamp01((state.y * canvas.height + change.dCenter.height) / canvas.height);
    next.scaleX = clampScale(state.scaleX + change.dScale.width);
    next.scaleY = clampScale(state.scaleY + change.dScale.height);
    return next;
}

}  // namespace panel_geometry
