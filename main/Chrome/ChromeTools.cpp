/*
 * Gives QML access to plain C++ functions for shortcut hints, typing focus and toolbar layout. The
 * methods keep no state and mostly forward their arguments; `toolbarArrangement` also converts
 * between QML's variant lists and typed ones.
 */
#include "Chrome/ChromeTools.hpp"

#include <QKeySequence>
#include <QQuickWindow>

#include "Chrome/ShortcutHint.hpp"
#include "Chrome/ToolbarGeometry.hpp"
#include "Support/TypingFocus.hpp"

QString ChromeTools::shortcutHint(const QString& portableText) const {
    // The leading `::` is needed: inside the class the bare name finds this method, not the free
    // function.
    return ::shortcutHint(QKeySequence(portableText, QKeySequence::PortableText));
}

bool ChromeTools::typingHasFocus(QQuickWindow* window) const { return ::typingHasFocus(window); }

QSizeF ChromeTools::toolbarRoom(QSizeF canvas, QSizeF toolbarSize) const {
    return toolbar::room(canvas, toolbarSize);
}

QPointF ChromeTools::toolbarOffset(double x, double y, QSizeF room, QSizeF drag) const {
    return toolbar::offset({x, y, false}, room, drag);
}

QVariantMap ChromeTools::toolbarArrangement(const QVariantList& sizes, double extent, bool vertical) const {
    QList<QSizeF> itemSizes;
    itemSizes.reserve(sizes.size());
    // An entry that does not convert becomes an invalid size of -1 by -1 but keeps its slot, so
    // the later items' indexes do not shift.
    for (const QVariant& size : sizes) itemSizes.append(size.toSizeF());
    const toolbar::Arrangement arrangement = toolbar::arrange(itemSizes, extent, vertical);
    QVariantList positions;
    positions.reserve(arrangement.positions.size());
    for (const QPointF& position : arrangement.positions) positions.append(position);
    return {{QStringLiteral("positions"), positions}, {QStringLiteral("size"), arrangement.size}};
}
