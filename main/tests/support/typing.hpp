#pragma once
// Typing as a hand types: one key click per character (plain ASCII), for windows made from QML.
#include <QString>
#include <QTest>
#include <QWindow>

inline void typeText(QWindow* window, const QString& text) {
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}
