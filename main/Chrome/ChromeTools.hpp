#pragma once
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QQuickWindow>

// What the chrome's views ask of C++: shortcut hint texts, the typing test and the toolbar's place.
class ChromeTools : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The hint of a shortcut in Qt's portable text ("Ctrl+S"); empty for an empty or unreadable text.
    Q_INVOKABLE QString shortcutHint(const QString& portableText) const;
    Q_INVOKABLE bool typingHasFocus(QQuickWindow* window) const;
    Q_INVOKABLE QSizeF toolbarRoom(QSizeF canvas, QSizeF toolbarSize) const;
    Q_INVOKABLE QPointF toolbarOffset(double x, double y, QSizeF room, QSizeF drag) const;
    // The toolbar's items laid out (toolbar::arrange): {positions: [point], size: size}.
    Q_INVOKABLE QVariantMap toolbarArrangement(const QVariantList& sizes, double extent, bool vertical) const;
};
