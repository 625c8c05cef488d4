#pragma once
// Items of a view found by object name in the visual tree (a Repeater's items are not QObject children of the
// item that shows them).
#include <QQuickItem>

inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
}
