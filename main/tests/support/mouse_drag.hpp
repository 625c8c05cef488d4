#pragma once
// A mouse drag in small steps, as a hand makes it; returns once the views have answered the release.
#include <QTest>
#include <QWindow>

#include "support/barrier.hpp"

inline void mouseDrag(QWindow* window, QPoint from, QPoint to, int steps = 12) {
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(window, from + (to - from) * i / steps);
        QTest::qWait(5);  // a hand's pace: the views see the moves spread in time, as a drag's speed needs
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    (void)viewsAnswered(window);
}
