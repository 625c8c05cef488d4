#include "Window/QmlModule.hpp"

#include <QQmlEngine>
#include <QQuickWindow>

// Generated with the module; linking it by name keeps the registration in a static build of the library.
void qml_register_types_Pedalwick();

void prepareQmlEngine(QQmlEngine& engine) {
    static const bool registered = [] {
        qml_register_types_Pedalwick();
        return true;
    }();
    (void)registered;
    // The overlay window is translucent; windows made from now on get an alpha channel.
    QQuickWindow::setDefaultAlphaBuffer(true);
    engine.addImportPath(QStringLiteral("qrc:/"));
}

QUrl qmlFileUrl(const QString& fileName) {
    return QUrl(QStringLiteral("qrc:/Pedalwick/") + fileName);
}
