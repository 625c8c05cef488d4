#include "support/qml_warnings.hpp"

#include <QFile>
#include <QTemporaryDir>

namespace {
QmlWarnings* current = nullptr;
}

QmlWarnings::QmlWarnings(QQmlEngine& engine) {
    // The glow effect writes its shaders into the cache folder at first use; test programs running side by
    // side must not read each other's half-written files.
    static QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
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
    if (current && current->previous_) current->previous_(type, context, message);
}
