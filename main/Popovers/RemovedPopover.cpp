/*
 * Presents the layout store's set of removed panels as a list model with one row per panel kind,
 * and passes requests to bring panels back on to that store. No copy of the set is kept here: data
 * and both flags ask the store on each read, and the store's removedChanged signal is what makes
 * the view read them again. The only state of its own is whether the popover is shown.
 */
#include "Popovers/RemovedPopover.hpp"

#include "Layout/LayoutStore.hpp"
#include "Panels/PanelKind.hpp"

RemovedPopover::RemovedPopover(LayoutStore& layout, QObject* parent) : QAbstractListModel(parent), layout_(layout) {
    connect(&layout, &LayoutStore::removedChanged, this, [this] {
        // Rows never come or go, so a data change over the whole range is enough and no model
        // reset is needed.
        emit dataChanged(index(0), index(rowCount() - 1), {RemovedRole});
        emit removedChanged();
        if (layout_.removed().empty()) setShown(false);
    });
}

void RemovedPopover::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    emit shownChanged();
}

bool RemovedPopover::showBringAll() const { return layout_.removed().size() >= 2; }

bool RemovedPopover::anyRemoved() const { return !layout_.removed().empty(); }

void RemovedPopover::restore(const QString& id) {
    // An id that names no panel is ignored.
    if (const std::optional<PanelID> panel = panelIDFromRawValue(id)) layout_.restore(*panel);
}

void RemovedPopover::bringAllBack() {
    layout_.setRemoved({});
    setShown(false);
}

int RemovedPopover::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(allPanelIDs().size());
}

QVariant RemovedPopover::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= allPanelIDs().size()) return {};
    const PanelID id = allPanelIDs()[std::size_t(index.row())];
    switch (role) {
    case IdRole: return panelRawValue(id);
    case TitleRole: return panelName(id);
    case GlyphRole: return panelGlyph(id);
    case TintRole: return panelTint(id);
    case RemovedRole: return layout_.removed().contains(id);
    default: return {};
    }
}

QHash<int, QByteArray> RemovedPopover::roleNames() const {
    return {{IdRole, "panelId"}, {TitleRole, "title"}, {GlyphRole, "glyph"}, {TintRole, "tint"},
            {RemovedRole, "removed"}};
}
