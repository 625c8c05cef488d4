#pragma once
// Barriers for checks that something did not happen, in place of a pause: what was already on its way has
// arrived once the barrier is passed.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>
#include <atomic>
#include <memory>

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

// A frame of `window` asked for now has been drawn and shown: the views laid out what they were given before. The
// frame counted is one prepared (polished and synchronised) after this call: the threaded render loop may be
// drawing an older one meanwhile, whose swap says nothing of what changed since.
inline bool frameDrawn(QQuickWindow& window, int timeoutMs = 5'000) {
    // Both signals come from the render thread; the flags outlive the connections should one be on its way.
    auto synchronised = std::make_shared<std::atomic<bool>>(false);
    auto drawn = std::make_shared<std::atomic<bool>>(false);
    QObject connections;
    QObject::connect(&window, &QQuickWindow::afterSynchronizing, &connections, [synchronised] { *synchronised = true; },
                     Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &connections, [synchronised, drawn] {
        if (*synchronised) *drawn = true;
    }, Qt::DirectConnection);
    window.update();
    return QTest::qWaitFor([&] { return drawn->load(); }, timeoutMs);
}

// What a click, a key or a drag on `window` set off has been answered: its deferred answers have arrived and, while
// the window shows, a frame has laid them out.
inline bool viewsAnswered(QWindow* window) {
    if (!postedEventsProcessed()) return false;
    auto* quick = qobject_cast<QQuickWindow*>(window);
    return !quick || !quick->isExposed() || frameDrawn(*quick);
}
