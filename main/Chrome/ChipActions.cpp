/*
 * Turns chip gestures into layout store changes: `drop` and `restore` derive a new state from the
 * stored one and pass it to `setPanel`, while `remove` needs only a valid panel name.
 */
#include "Chrome/ChipActions.hpp"

#include "Chrome/ChipGeometry.hpp"
#include "Layout/LayoutStore.hpp"

ChipActions::ChipActions(LayoutStore& layout, QObject* parent) : QObject(parent), layout_(layout) {}

void ChipActions::drop(const QString& panel, QPointF end, QSizeF canvas) {
    const std::optional<PanelID> id = panelIDFromRawValue(panel);
    if (!id) return;
    const auto stored = layout_.panels().find(*id);
    if (stored == layout_.panels().end()) return;
    // Without a measured canvas there is no state to store, and the panel keeps its old one.
    if (const std::optional<PanelState> state = chips::dropped(stored->second, end, canvas))
        layout_.setPanel(*id, *state);
}

void ChipActions::restore(const QString& panel) {
    const std::optional<PanelID> id = panelIDFromRawValue(panel);
    if (!id) return;
    const auto stored = layout_.panels().find(*id);
    if (stored == layout_.panels().end()) return;
    layout_.setPanel(*id, stored->second.withMinimized(false));
}

void ChipActions::remove(const QString& panel) {
    if (const std::optional<PanelID> id = panelIDFromRawValue(panel)) layout_.remove(*id);
}
