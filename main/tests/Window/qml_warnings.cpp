/*
 * Gathers a QML engine's warnings and Qt's own messages, debug and info aside, in one list for as
 * long as the object lives.
 */
#include "qml_warnings.hpp"

namespace {
QmlWarnings* current = nullptr;
}

QmlWarnings::QmlWarnings(QQmlEngine& engine) {
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors) messages_ << error.toString();
    });
    current = this;
    previous_ = qInstallMessageHandler(&QmlWarnings::handler);
}

QmlWarnings::~QmlWarnings() {
    qInstallMessageHandler(previous_);
    current = nullptr;
}

void QmlWarnings::handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (current && type != QtDebugMsg && type != QtInfoMsg) current->messages_ << message;
    // Passes each message on, so the handler installed before still sees it.
    if (current && current->previous_) current->previous_(type, context, message);
}
