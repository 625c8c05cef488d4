#include "App/Application.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QScopeGuard>
#include <QUrl>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <optional>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include "Account/AccountStore.hpp"
#include "Support/AppPaths.hpp"
#include "App/FrameLog.hpp"
#include "App/GraphicsChoice.hpp"
#include "App/OpenGlWithheld.hpp"
#include "App/CommandLine.hpp"
#include "App/HandedOverArguments.hpp"
#include "Support/KeepAwake.hpp"
#include "App/Radio.hpp"
#include "App/SingleInstance.hpp"
#include "App/StartPlan.hpp"
#include "App/SupportWiring.hpp"
#include "App/UnixSignalWatcher.hpp"
#include "Bluetooth/QtBleCentral.hpp"
#include "SensorStore/SensorStore.hpp"
#include "SessionLog/SessionLog.hpp"
#include "Support/AppLog.hpp"
#include "Support/Clock.hpp"
#include "Support/DesktopOpener.hpp"
#include "Support/OutsideText.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Secrets.hpp"
#include "Support/Settings.hpp"
#include "Extras/ExtrasStore.hpp"
#include "SupportServices/CrashReportWriter.hpp"
#include "SupportServices/SupportServices.hpp"
#include "Onboarding/OnboardingFlow.hpp"
#include "Window/ContentView.hpp"
#include "Window/HelpMenu.hpp"
#include "Usage/Usage.hpp"
#include "Usage/UsageUploader.hpp"
#include "Window/QmlModule.hpp"
#include "Window/QuitCoordinator.hpp"
#include "SupportServices/WindowServices.hpp"
#include "Workout/WorkoutJournal.hpp"

namespace {

void print(std::FILE* stream, const QString& text) {
    if (text.isEmpty()) return;
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// A later launch asked for the window: it comes to the front (in overlay mode the floating window already
// stays on top, and the main window stays hidden).
void bringToFront(QWindow* window) {
    if (!window || !window->isVisible()) return;
    if (window->windowStates() & Qt::WindowMinimized) window->showNormal();
    window->raise();
    window->requestActivate();
}

}  // namespace

int runApplication(int argc, char* argv[]) {
    // A file-size limit (`ulimit -f`) makes a write that would pass it fail with "File too large", as a full disk
    // does, and the journal keeps what it can; left to its default, the limit's signal would end the ride.
    std::signal(SIGXFSZ, SIG_IGN);

    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const LaunchRequest launch = readCommandLine(arguments);
    if (launch.exits) {
        print(stdout, launch.standardOutput);
        print(stderr, launch.standardError);
        return launch.exitCode;
    }

    // The web page panel's engine shares the window's graphics context, which must be settled before the
    // application object exists. Without a GPU the windows are drawn in software and that context is not made.
    const GraphicsChoice graphics = chooseGraphics(currentGraphicsEnvironment());
    QtWebEngineQuick::initialize();
    std::optional<OpenGlWithheld> withheld(std::in_place, graphics);
    QGuiApplication app(argc, argv);
    withheld.reset();
    QGuiApplication::setApplicationName(QStringLiteral("Pedalwick"));
    QGuiApplication::setOrganizationName(QStringLiteral("pedalwick"));
    QGuiApplication::setApplicationVersion(QStringLiteral(PEDALWICK_VERSION));

    // A second launch hands its arguments to the running application before any log file is touched.
    SingleInstance instance(AppPaths::runtime());
    if (!instance.claim(QGuiApplication::arguments().mid(1))) {
        if (!instance.handedOver()) {
            print(stderr, QStringLiteral("Pedalwick is already running, but it did not answer.\n"));
            return 1;
        }
        print(stdout, QStringLiteral("Pedalwick is already running: its window was brought to the front.\n"));
        return 0;
    }

    // The usage service binds the consent setting; it is made here, on the main thread, because the session
    // log reports every warning and error to it from whichever thread logs.
    Usage& usage = Usage::shared();
    SessionLog::reportSharedProblemsTo(
        [](std::string_view target, bool error) { Usage::shared().problem(target, error); });
    SessionLog& log = SessionLog::shared();
    log.start();
    startCrashReports();
    AppPaths::migrateLegacyConfig();

    // The account: its refresh token in the keychain, the browser for the sign-in pages.
    KeychainSecrets secrets(QStringLiteral("pedalwick"));
    AccountStore account(AccountConfig::load(),
                         {Settings::standard(), secrets, mainScheduler(), systemClock(), HttpClient(),
                          [](const QUrl& url, Opened done) { openWithDesktop(url, std::move(done)); },
                          [&usage](bool ok, const QString& code, std::optional<double> seconds) {
                              usage.pushResult(ok, code, seconds);
                          }},
                         {});
    // A later launch hands over its arguments (the browser's sign-in answer comes this way) from the first turn
    // of the event loop on; the window comes to the front once there is one.
    QPointer<QWindow> window;
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &app, [&window, &account](const QStringList& arguments) {
        takeHandedOverArguments(arguments, account);
        bringToFront(window);
    });
    // Usage batches go through the account store, as long as it is there.
    usage.setUploader(usageUploader(account));
    const auto accountGone = qScopeGuard([&usage] { usage.setUploader(nullptr); });

    // Every quit goes through the coordinator: the window's close button and Ctrl+Q ask first when a workout
    // would be lost; SIGTERM, SIGINT, SIGHUP (the session manager's hang-up) and the session manager's request
    // to save never ask: they stop a running workout, which keeps it on disk; links are released before the
    // process ends.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // exit, not quit: quit would first offer every window a close, which the main window answers with a quit
    // request of its own.
    QuitCoordinator quit([] {}, [] { QCoreApplication::exit(0); });
    UnixSignalWatcher quitSignals({SIGTERM, SIGINT, SIGHUP});
    QObject::connect(&quitSignals, &UnixSignalWatcher::signalReceived, &quit, &QuitCoordinator::terminationSignal);
#if QT_CONFIG(sessionmanager)
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &quit, [&quit](QSessionManager&) { quit.sessionEnding(); });
#endif
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app, [](Qt::ApplicationState state) {
        KeepAwake::shared().setInFront(state == Qt::ApplicationActive);
    });

    // Before the first window: without a GPU the windows are drawn by Qt Quick's software renderer.
    applyGraphics(graphics);
    appInfo("app", graphics.reason);
    if (graphics.withoutOpenGl) appInfo("app", QStringLiteral("No OpenGL: the web engine composites in software too"));

    const RadioChoice radioChoice = chooseRadio(launch.simulate, qEnvironmentVariable("PEDALWICK_SIMULATE"),
                                                &QtBleCentral::adapterPresent);
    appInfo("app", radioChoice.reason);
    const std::unique_ptr<BleCentral> radio = makeRadio(radioChoice, mainScheduler(), systemClock());
    // Made before the store, so that every write of the journal is on disk before the process ends.
    WorkoutJournal journal(QDir(AppPaths::config()).filePath(WorkoutJournal::folderName), mainScheduler());
    WorkoutServices workoutServices = WorkoutServices::shared();
    workoutServices.journal = &journal;
    SensorStore sensors(*radio, Settings::standard(), systemClock(), mainScheduler(), workoutServices);

    // An update offer found at launch waits for a quiet moment: the application in front, no workout running,
    // no modal window, no setup sheet and no other question showing.
    ContentView* shownView = nullptr;
    SupportServices* support = nullptr;
    const std::unique_ptr<SupportServices> services = makeSupportServices(usage, account, log, [&] {
        return QGuiApplication::applicationState() == Qt::ApplicationActive && !KeepAwake::shared().workoutRunning() &&
               QGuiApplication::modalWindow() == nullptr && shownView && !shownView->onboardingVisible() &&
               !shownView->quitConfirmation()->asking() && !support->asking();
    });
    support = services.get();
    ContentView view({mainScheduler(), systemClock(), Settings::standard(), log, quit, *services, sensors, &sensors,
                      &account, &sensors, &account, [](const QUrl& url) { return QDesktopServices::openUrl(url); }});
    shownView = &view;

    // Made before the engine, so that it outlives the views bound to it.
    HelpMenu help(Settings::standard(), *services, [](const QUrl& url) { QDesktopServices::openUrl(url); });
    help.setSensors(&sensors);
    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    prepareQmlEngine(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("sensors"), &sensors);
    engine.setInitialProperties(
        {{QStringLiteral("view"), QVariant::fromValue(&view)}, {QStringLiteral("help"), QVariant::fromValue(&help)},
         {QStringLiteral("services"), QVariant::fromValue(services.get())}});
    engine.load(qmlFileUrl(QStringLiteral("Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        log.waitUntilWritten();
        return 1;
    }

    window = qobject_cast<QWindow*>(engine.rootObjects().constFirst());
    // A pending push kept on disk is restored at the next launch: it is not lost.
    // The setup sheet still open goes away with the application: its report is counted before the counts are saved.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&usage, &journal, &sensors, &view] {
        if (view.onboardingVisible()) view.onboarding()->disappeared();
        journal.waitUntilWritten();
        usage.quitting(journal.holds(sensors.pendingPush()));
    });
    FrameLog::watchFromEnvironment(engine);

    // With simulated devices, a workout can start without a click ("Biking", "Running" or "MockSwim"), or a plan
    // from its file: how the tests and the benchmarks ride the real application. Never over a workout restored
    // from its journal: that one waits to be pushed.
    if (sensors.simulatedRadio()) {
        StartPlan::modeFromEnvironment(sensors);
        StartPlan::fromEnvironment(sensors);
    }
    // An extra panel shown at launch, the territory game too: how the benchmarks measure a panel's cost.
    if (sensors.simulatedRadio()) {
        if (const auto extra = extraPanelIDFromRawValue(qEnvironmentVariable("PEDALWICK_SHOW_EXTRA"))) {
            auto& extras = *qobject_cast<ExtrasStore*>(view.extrasObject());
            if (!extras.visible().contains(*extra)) extras.toggle(*extra);
        }
    }

    appInfo("app", QStringLiteral("started"));
    const int code = QGuiApplication::exec();
    appInfo("app", QStringLiteral("quit"));
    log.waitUntilWritten();
    CrashReportWriter::finish();
    return code;
}
