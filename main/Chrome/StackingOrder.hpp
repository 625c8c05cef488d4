#pragma once

class QQuickItem;

// Whether `item` is drawn above `other` in their window: a child above its parent, and between two branches
// of a common ancestor, the one with the higher z, or at equal z the later child. False for the same item, for
// an ancestor of `other`, and for items of different windows.
bool drawnAbove(const QQuickItem* item, const QQuickItem* other);
