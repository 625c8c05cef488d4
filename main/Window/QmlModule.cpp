#include "Window/QmlModule.hpp"

#include <QQmlEngine>
#include <QQuickWindow>

// Generated with the modules (the views' and one a floor); linking them by name keeps the registration in a
// static build of the libraries.
void qml_register_types_Pedalwick();
void qml_register_types_Pedalwick_Base();
void qml_register_types_Pedalwick_Devices();
void qml_register_types_Pedalwick_State();
void qml_register_types_Pedalwick_Features();

void prepareQmlEngine(QQmlEngine& engine) {
    static const bool registered = [] {
        qml_register_types_Pedalwick_Base();
        qml_register_types_Pedalwick_Devices();
        qml_register_types_Pedalwick_State();
        qml_register_types_Pedalwick_Features();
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
