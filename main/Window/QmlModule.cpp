#include "Window/QmlModule.hpp"

#include <QQmlEngine>

// Generated with the module; linking it by name keeps the registration in a static build of the library.
void qml_register_types_Pedalwick();

void prepareQmlEngine(QQmlEngine& engine) {
    static const bool registered = [] {
        qml_register_types_Pedalwick();
        return true;
    }();
    (void)registered;
    engine.addImportPath(QStringLiteral("qrc:/"));
}

QUrl qmlFileUrl(const QString& fileName) {
    return QUrl(QStringLiteral("qrc:/Pedalwick/") + fileName);
}
