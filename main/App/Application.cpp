#include "App/Application.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

#include "App/CoreLogBridge.hpp"
#include "App/UnixSignalWatcher.hpp"

int runApplication(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Pedalwick"));
    QGuiApplication::setOrganizationName(QStringLiteral("pedalwick"));

    installCoreLogBridge();
    UnixSignalWatcher quitSignals({SIGTERM, SIGINT});
    QObject::connect(&quitSignals, &UnixSignalWatcher::signalReceived, &app, [](int signal) {
        appLog(logging::LogLevel::Info, "app", QStringLiteral("signal %1 received, quitting").arg(signal));
        QGuiApplication::quit();
    });

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;

    appLog(logging::LogLevel::Info, "app", QStringLiteral("started"));
    const int code = QGuiApplication::exec();
    appLog(logging::LogLevel::Info, "app", QStringLiteral("quit"));
    return code;
}
