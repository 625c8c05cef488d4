/*
 * Picks the layer by the first test that matches, so hidden or removed outranks expanded, and
 * dragging outranks a stored position.
 */
#include "Chrome/CanvasLayers.hpp"

namespace canvas {

Layer layerOf(bool shown, bool removed, const PanelState& state, bool dragged) {
    if (!shown || removed) return Layer::none;
    if (!state.minimized) return Layer::panel;
    if (dragged) return Layer::draggedChip;
    return state.chipX && state.chipY ? Layer::placedChip : Layer::barChip;
}

}  // namespace canvas
