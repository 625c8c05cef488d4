#pragma once
// Items of a view found by object name in the visual tree (a Repeater's items are not QObject children of the
// item that shows them).
#include <QQuickItem>
#include <QRect>
#include <QStringList>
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

// Every item named `name` under `root`, in the visual tree's order.
inline QList<QQuickItem*> findItems(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    if (!root) return found;
    if (root->objectName() == name) found.append(root);
    for (QQuickItem* child : root->childItems()) found.append(findItems(child, name));
    return found;
}

// The texts shown under `root` (itself included), depth first: what a reader of that part of the screen reads.
inline QStringList visibleTexts(QQuickItem* root) {
    QStringList texts;
    if (!root || !root->isVisible()) return texts;
    if (root->inherits("QQuickText")) texts << root->property("text").toString();
    for (QQuickItem* child : root->childItems()) texts << visibleTexts(child);
    return texts;
}

// `item`'s box in its window's coordinates.
inline QRect sceneRect(const QQuickItem* item) {
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect() : QRect();
}
