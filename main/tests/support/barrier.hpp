#pragma once
// Barriers for checks that something did not happen, in place of a pause: what was already on its way has
// arrived once the barrier is passed.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// An event posted now has been processed, and with it every event posted before it (queued calls, deferred
// answers to a click or a key); false when it was not within `timeoutMs`.
inline bool postedEventsProcessed(int timeoutMs = 5'000) {
    struct Marker : QObject {
        bool seen = false;
        bool event(QEvent* event) override {
            if (event->type() != QEvent::User) return QObject::event(event);
            seen = true;
            return true;
        }
    } marker;
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User));
    return QTest::qWaitFor([&] { return marker.seen; }, timeoutMs);
}

// A frame of `window` asked for now has been drawn and shown: the views laid out what they were given before.
inline bool frameDrawn(QQuickWindow& window, int timeoutMs = 5'000) {
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.update();
    return swapped.wait(timeoutMs);
}
