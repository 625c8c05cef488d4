#include "Panels/PanelGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace panel_geometry {
namespace {

bool usable(Size canvas) {
    return std::isfinite(canvas.width) && std::isfinite(canvas.height) && canvas.width > 0 && canvas.height > 0;
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

double clampScale(double x) {
    if (std::isnan(x)) return 1;
    return std::clamp(x, 0.5, 3.0);
}

double clamp01(double x) {
    if (std::isnan(x)) return 0.5;
    return std::clamp(x, 0.05, 0.95);
}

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

ResizeLive live(ResizeEdge edge, Size translation, Size base, Size scale) {
    const double w = std::max(1.0, finiteOr(base.width, 1));
    const double h = std::max(1.0, finiteOr(base.height, 1));
    const int sx = pullX(edge);
    const int sy = pullY(edge);
    ResizeLive result;
    result.dScale.width = finiteOr(translation.width, 0) * sx / w;
    result.dScale.height = finiteOr(translation.height, 0) * sy / h;
    result.dCenter.width = (clampScale(scale.width + result.dScale.width) - scale.width) * sx * w * 0.5;
    result.dCenter.height = sy * (clampScale(scale.height + result.dScale.height) - scale.height) * h * 0.5;
    return result;
}

Size drawnScale(const PanelState& state, const LiveState& live) {
    return {clampScale((state.scaleX + live.resize.dScale.width) * live.pinchScale),
            clampScale((state.scaleY + live.resize.dScale.height) * live.pinchScale)};
}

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

std::optional<PanelState> endMove(const PanelState& state, Size canvas, Size translation) {
    if (!usable(canvas)) return std::nullopt;
    PanelState next = state;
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
    const ResizeLive change = live(edge, translation, base, {state.scaleX, state.scaleY});
    PanelState next = state;
    next.x = clamp01((state.x * canvas.width + change.dCenter.width) / canvas.width);
    next.y = clamp01((state.y * canvas.height + change.dCenter.height) / canvas.height);
    next.scaleX = clampScale(state.scaleX + change.dScale.width);
    next.scaleY = clampScale(state.scaleY + change.dScale.height);
    return next;
}

}  // namespace panel_geometry
