#include "Chrome/StackingOrder.hpp"

#include <QQuickItem>
#include <QVarLengthArray>

namespace {

// `item` and its ancestors, the item first.
QVarLengthArray<const QQuickItem*, 32> lineage(const QQuickItem* item) {
    QVarLengthArray<const QQuickItem*, 32> chain;
    for (; item; item = item->parentItem()) chain.append(item);
    return chain;
}

}  // namespace

bool drawnAbove(const QQuickItem* item, const QQuickItem* other) {
    if (!item || !other || item == other || item->window() != other->window()) return false;
    const auto mine = lineage(item);
    const auto theirs = lineage(other);
    // Walk down from the common root while both lines agree; where they part, their branches decide.
    qsizetype i = mine.size() - 1;
    qsizetype j = theirs.size() - 1;
    if (mine[i] != theirs[j]) return false;  // not in one tree
    while (i > 0 && j > 0 && mine[i - 1] == theirs[j - 1]) {
        --i;
        --j;
    }
    if (i == 0) return false;  // `item` is `other` or one of its ancestors
    if (j == 0) return true;   // `item` lies inside `other`
    const QQuickItem* mineBranch = mine[i - 1];
    const QQuickItem* theirBranch = theirs[j - 1];
    if (mineBranch->z() != theirBranch->z()) return mineBranch->z() > theirBranch->z();
    // Children are kept in stacking order: the later one is drawn above.
    for (const QQuickItem* sibling : mine[i]->childItems()) {
        if (sibling == theirBranch) return true;
        if (sibling == mineBranch) return false;
    }
    return false;
}
