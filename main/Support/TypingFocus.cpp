#include "Support/TypingFocus.hpp"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

namespace {

bool isTextEditor(const QObject* object) {
    return object->inherits("QQuickTextInput") || object->inherits("QQuickTextEdit");
}

// QtWebEngine's views (QQuickWebEngineView, QWebEngineView) by class name, so that this test needs no link
// to the web engine.
bool isWebView(const QObject* object) {
    for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass()) {
        if (QByteArrayView(meta->className()).endsWith("WebEngineView")) return true;
    }
    return false;
}

// A view that takes every key while it is shown, such as a question over the window, says so with its
// property `holdsKeys`.
bool holdsKeys(const QObject* object) { return object->property("holdsKeys").toBool(); }

}  // namespace

bool focusIsTyping(const QObject* focus) {
    if (!focus) return false;
    if (isTextEditor(focus)) return true;
    const auto* item = qobject_cast<const QQuickItem*>(focus);
    if (item && item->window() && holdsKeys(item->window())) return true;
    for (; item; item = item->parentItem()) {
        if (isWebView(item) || holdsKeys(item)) return true;
    }
    return false;
}

bool typingHasFocus(const QWindow* window) {
    return window && (holdsKeys(window) || focusIsTyping(window->focusObject()));
}

QWindow* keyWindow(QObject* receiver) {
    if (auto* window = qobject_cast<QWindow*>(receiver)) return window;
    if (auto* item = qobject_cast<QQuickItem*>(receiver); item && item->window()) return item->window();
    return QGuiApplication::focusWindow();
}
