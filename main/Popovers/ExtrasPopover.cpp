/*
 * Lists the offered extra panels and reads each one's on state from the extras store, keeping no
 * copy. A toggle goes to the store, and the store's visibleChanged signal then refreshes the rows
 * and the key's tint. The popover's own open state is separate from both.
 */
#include "Popovers/ExtrasPopover.hpp"

#include "Extras/ExtrasStore.hpp"
#include "Popovers/PopoverTexts.hpp"

ExtrasPopover::ExtrasPopover(ExtrasStore& extras, QObject* parent) : QAbstractListModel(parent), extras_(extras) {
    connect(&extras, &ExtrasStore::visibleChanged, this, [this] {
        // The title is announced along with the on state because it carries the suffix. The
        // handler does not work out which panel switched, so it covers all rows.
        emit dataChanged(index(0), index(rowCount() - 1), {TitleRole, OnRole});
        emit anyShownChanged();
    });
}

void ExtrasPopover::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    emit shownChanged();
}

bool ExtrasPopover::anyShown() const { return !extras_.visible().empty(); }

void ExtrasPopover::toggle(const QString& id) {
    // An id that names no panel converts to no value and is ignored.
    if (const std::optional<ExtraPanelID> panel = extraPanelIDFromRawValue(id)) extras_.toggle(*panel);
}

int ExtrasPopover::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(offeredExtraPanelIDs().size());
}

QVariant ExtrasPopover::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= offeredExtraPanelIDs().size()) return {};
    const ExtraPanelID id = offeredExtraPanelIDs()[std::size_t(index.row())];
    const bool on = extras_.visible().contains(id);
    switch (role) {
    case IdRole: return extraPanelRawValue(id);
    case TitleRole: return on ? extraPanelTitle(id) + PopoverTexts::shownSuffix : extraPanelTitle(id);
    case GlyphRole: return extraPanelGlyph(id);
    case OnRole: return on;
    default: return {};
    }
}

QHash<int, QByteArray> ExtrasPopover::roleNames() const {
    return {{IdRole, "panelId"}, {TitleRole, "title"}, {GlyphRole, "glyph"}, {OnRole, "on"}};
}
