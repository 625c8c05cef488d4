/*
 * Passes the stored toolbar state through without keeping a copy: getters read the store, drags
 * and turns compute a new state and write it back, and the store's own signal tells the views to
 * read again.
 */
#include "Chrome/ToolbarPlace.hpp"

#include "Chrome/ToolbarGeometry.hpp"
#include "Layout/LayoutStore.hpp"

ToolbarPlace::ToolbarPlace(LayoutStore& layout, QObject* parent) : QObject(parent), layout_(layout) {
    connect(&layout_, &LayoutStore::toolbarChanged, this, &ToolbarPlace::changed);
}

double ToolbarPlace::x() const { return layout_.toolbar().x; }
double ToolbarPlace::y() const { return layout_.toolbar().y; }
bool ToolbarPlace::vertical() const { return layout_.toolbar().vertical; }

void ToolbarPlace::dragEnded(QSizeF translation, QSizeF room) {
    layout_.setToolbar(toolbar::dragEnded(layout_.toolbar(), translation, room));
}

void ToolbarPlace::turn() { layout_.setToolbar(toolbar::turned(layout_.toolbar())); }
