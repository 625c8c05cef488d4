#pragma once
// The main window's Help menu, opened as a user opens it: a click on its title in the menu bar.
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "support/find_item.hpp"

// Opens the Help menu of `window` (the main window) and gives its "Setup & Safety…" entry once the menu is
// shown; null when there is no menu bar, no Help title, or the menu does not open.
inline QQuickItem* openHelpMenu(QQuickWindow& window) {
    QQuickItem* title = findItemWhere(findItem(window.contentItem(), QStringLiteral("menuBar")), [](const QQuickItem& i) {
        return i.property("text").toString() == QStringLiteral("Help") && i.property("menu").isValid();
    });
    if (!title) return nullptr;
    QTest::mouseClick(&window, Qt::LeftButton, {}, title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint());
    QQuickItem* setup = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        setup = findItem(window.contentItem(), QStringLiteral("setupItem"));
        return setup && setup->isVisible() && setup->height() > 0;
    }, 2000);
    return shown ? setup : nullptr;
}
