#pragma once
#include "Layout/PanelState.hpp"

// Where the panel canvas draws one built-in panel.
namespace canvas {

enum class Layer {
    none,         // nothing to show, or removed
    panel,        // expanded, in its movable frame
    placedChip,   // minimised, its chip at its place on the canvas
    barChip,      // minimised, its chip in the bottom bar
    draggedChip,  // minimised, its chip following the pointer
};

// `shown`: the panel has something to show now; `dragged`: its chip is the one being dragged.
Layer layerOf(bool shown, bool removed, const PanelState& state, bool dragged);

}  // namespace canvas
