/*
 * Turns the layout store and the panels model into two maps keyed by raw panel name, one of layers
 * and one of geometry. Signals from both sources lead to update(), which rebuilds the layer map
 * and announces it only when it differs. Gestures go the other way: a panel's name is resolved to
 * an id, the new state is written to the store, and the map follows from the store's signals. The
 * chip being dragged is held here rather than in the store, so a drag writes nothing until the
 * chip is dropped.
 */
#include "Chrome/PanelCanvas.hpp"

#include "Chrome/CanvasLayers.hpp"
#include "Chrome/ChipGeometry.hpp"
#include "Layout/LayoutStore.hpp"
#include "Panels/PanelFrameMath.hpp"
#include "Panels/PanelsModel.hpp"

namespace {

QString layerName(canvas::Layer layer) {
    switch (layer) {
    case canvas::Layer::panel: return QStringLiteral("panel");
    case canvas::Layer::placedChip: return QStringLiteral("placedChip");
    case canvas::Layer::barChip: return QStringLiteral("barChip");
    case canvas::Layer::draggedChip: return QStringLiteral("draggedChip");
    case canvas::Layer::none: break;
    }
    return {};
}

// The stored state, else the kind's default, else the canvas centre at scale 1.
PanelState stateOf(const LayoutStore& layout, PanelID id) {
    if (const auto it = layout.panels().find(id); it != layout.panels().end()) return it->second;
    if (const auto it = LayoutStore::defaults().find(id); it != LayoutStore::defaults().end()) return it->second;
    return PanelState{0.5, 0.5};
}

}  // namespace

PanelCanvas::PanelCanvas(LayoutStore& layout, const PanelsModel& panels, QObject* parent)
    : QObject(parent), layout_(layout), panels_(panels) {
    // A change of stored panels can alter geometry without altering a layer, so statesChanged is
    // emitted here in any case, while update() decides about layersChanged by itself.
    connect(&layout_, &LayoutStore::panelsChanged, this, [this] {
        emit statesChanged();
        update();
    });
    connect(&layout_, &LayoutStore::removedChanged, this, &PanelCanvas::update);
    connect(&layout_, &LayoutStore::customizingChanged, this, &PanelCanvas::editingChanged);
    connect(&panels_, &QAbstractItemModel::dataChanged, this, &PanelCanvas::update);
    connect(&panels_, &QAbstractItemModel::modelReset, this, &PanelCanvas::update);
    update();
}

// Recomputes every panel's layer from four inputs: whether it has content, whether it is removed,
// its state and whether it is being dragged. Whatever changes one of these has to lead here, or
// the map goes stale.
void PanelCanvas::update() {
    QVariantMap next;
    for (PanelID id : allPanelIDs()) {
        const canvas::Layer layer = canvas::layerOf(panels_.content(id).has_value(), layout_.removed().contains(id),
                                                    stateOf(layout_, id), dragged_ == id);
        // Panels without a layer are left out, which lets empty() simply test the map for entries.
        if (layer != canvas::Layer::none) next.insert(panelRawValue(id), layerName(layer));
    }
    // The model may report data changes often; without this comparison each of them would make the
    // views re-read an unchanged map.
    if (next == layers_) return;
    layers_ = next;
    emit layersChanged();
}

QVariantMap PanelCanvas::states() const {
    QVariantMap map;
    for (PanelID id : allPanelIDs()) map.insert(panelRawValue(id), PanelFrameMath::mapFromState(stateOf(layout_, id)));
    return map;
}

bool PanelCanvas::empty() const { return layers_.isEmpty(); }

bool PanelCanvas::hasBarChips() const { return layers_.values().contains(QStringLiteral("barChip")); }

void PanelCanvas::setOverlay(bool on) {
    if (on == overlay_) return;
    overlay_ = on;
    // The overlay flag is one of the two inputs of editing(), so both properties share this one
    // signal.
    emit editingChanged();
}

bool PanelCanvas::editing() const { return layout_.customizing() && !overlay_; }

void PanelCanvas::setCanvasSize(QSizeF size) {
    if (size == canvasSize_) return;
    canvasSize_ = size;
    emit canvasSizeChanged();
}

void PanelCanvas::setToolbarBand(QRectF band) {
    if (band == toolbarBand_) return;
    toolbarBand_ = band;
    emit toolbarBandChanged();
}

QString PanelCanvas::draggedChip() const { return dragged_ ? panelRawValue(*dragged_) : QString(); }

void PanelCanvas::setPanelState(const QString& panel, const QVariantMap& state) {
    const std::optional<PanelID> id = panelIDFromRawValue(panel);
    const PanelState next = PanelFrameMath::stateFromMap(state);
    // Unlike the chip gestures, this write does not depend on editing(). An unknown name or a
    // state with a non-finite number leaves the store as it was.
    if (id && next.isFinite()) layout_.setPanel(*id, next);
}

void PanelCanvas::chipMoved(const QString& panel, QPointF location) {
    const std::optional<PanelID> id = panelIDFromRawValue(panel);
    if (!id || !editing()) return;
    // Only the first move of a drag changes a layer. Later moves of the same chip change just the
    // location, so they skip the rebuild over all panels.
    const bool started = dragged_ != id;
    dragged_ = id;
    dragLocation_ = location;
    emit chipDragChanged();
    if (started) update();
}

void PanelCanvas::chipDropped(const QString& panel, QPointF location) {
    const std::optional<PanelID> id = panelIDFromRawValue(panel);
    if (id && editing()) {
        const auto stored = layout_.panels().find(*id);
        // Only a panel with an entry in the store is written; one shown from its default state has
        // none, and the drop leaves it there.
        if (stored != layout_.panels().end()) {
            if (const std::optional<PanelState> state = chips::dropped(stored->second, location, canvasSize_))
                layout_.setPanel(*id, *state);
        }
    }
    // Runs even if editing was switched off during the drag, so no chip stays stuck to the
    // pointer. It follows the write so that the final rebuild already sees the new place.
    endDrag();
}

void PanelCanvas::endDrag() {
    if (!dragged_) return;
    dragged_.reset();
    emit chipDragChanged();
    update();
}

void PanelCanvas::restore(const QString& panel) {
    const std::optional<PanelID> id = panelIDFromRawValue(panel);
    if (!id || !editing()) return;
    const auto stored = layout_.panels().find(*id);
    if (stored != layout_.panels().end()) layout_.setPanel(*id, stored->second.withMinimized(false));
}

void PanelCanvas::remove(const QString& panel) {
    if (const std::optional<PanelID> id = panelIDFromRawValue(panel)) layout_.remove(*id);
}
