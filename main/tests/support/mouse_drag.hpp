#pragma once
// A mouse drag in small steps, as a hand makes it, with a pause after the release for the views to settle.
#include <QTest>
#include <QWindow>

inline void mouseDrag(QWindow* window, QPoint from, QPoint to, int steps = 12) {
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(window, from + (to - from) * i / steps);
        QTest::qWait(5);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    QTest::qWait(30);
}
