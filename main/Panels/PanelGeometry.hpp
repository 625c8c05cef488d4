#pragma once
// The arithmetic of the movable panel frame: where a panel is drawn while a gesture runs, and the one
// stored state each finished gesture writes. The views only feed it translations and magnifications.
#include <optional>

#include "Layout/PanelState.hpp"

namespace panel_geometry {

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
};

// The default base size of a panel.
inline constexpr Size baseSize{216, 104};
// The travel before a move or a resize starts.
inline constexpr double dragThreshold = 10;

// Scale limited to 0.5 ... 3; NaN reads as 1.
double clampScale(double x);
// Centre fraction limited to 0.05 ... 0.95; NaN reads as 0.5.
double clamp01(double x);

enum class ResizeEdge { top, bottom, leading, trailing, topLeading, topTrailing, bottomLeading, bottomTrailing };

// The sign of an edge's horizontal and vertical pull (-1, 0 or +1).
int pullX(ResizeEdge edge);
int pullY(ResizeEdge edge);

struct ResizeLive {
    Size dScale;   // added to scaleX, scaleY (unclamped)
    Size dCenter;  // added to the centre, in points
    bool operator==(const ResizeLive&) const = default;
};

// The live change of a resize from `edge` dragged by `translation`, for a panel of `base` size at `scale`.
// The centre follows only the clamped scale change, so the opposite edge stays put.
ResizeLive live(ResizeEdge edge, Size translation, Size base, Size scale);

// What a gesture in progress adds to the stored state.
struct LiveState {
    Size dragOffset;
    ResizeLive resize;
    double pinchScale = 1;
};

// The drawn scale (each axis clamped) and the drawn centre in canvas points.
Size drawnScale(const PanelState& state, const LiveState& live);
Size drawnCentre(const PanelState& state, Size canvas, const LiveState& live);
// The box as drawn (scaled about its centre): the rectangle reported for overlay click-through.
Rect drawnBox(const PanelState& state, Size canvas, const LiveState& live, Size laidOut);

// Where a drawn box shows whole in the canvas: inside the canvas with `reach` (its shadow, right of and below
// it) and, when `keepOut` is not empty (the toolbar at its default place), clear of it, below it or right of
// it, whichever moves it less while it stays inside. A box too big for that room is drawn smaller as well,
// never larger. The stored state is not changed: the box goes back to its place and size once the canvas has
// room for them.
struct Fit {
    Rect box;           // the box as it is drawn
    double factor = 1;  // how much smaller than its stored scale (1: not at all)
    bool operator==(const Fit&) const = default;
};
Fit fitBox(Rect box, Size reach, Size canvas, Rect keepOut);

// The states the three gestures write when they end; nothing on an empty canvas.
std::optional<PanelState> endMove(const PanelState& state, Size canvas, Size translation);
PanelState endPinch(const PanelState& state, double magnification);
std::optional<PanelState> endResize(const PanelState& state, Size canvas, ResizeEdge edge, Size translation,
                                    Size base);

}  // namespace panel_geometry
