#pragma once
// Items of a view found by object name in the visual tree (a Repeater's items are not QObject children of the
// item that shows them).
#include <QQuickItem>
#include <functional>

inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
}

// The first item under `root` (itself included), depth first, that satisfies `match`.
inline QQuickItem* findItemWhere(QQuickItem* root, const std::function<bool(const QQuickItem&)>& match) {
    if (!root) return nullptr;
    if (match(*root)) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItemWhere(child, match)) return found;
    }
    return nullptr;
}
