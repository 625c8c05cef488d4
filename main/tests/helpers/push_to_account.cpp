// A ride on the simulated trainer, pushed to the account by the application's own stores and main window, in a
// process of its own, on real time: the tests end it by a quit or a SIGKILL once the account has taken the ride,
// and then start the real application over what it left on disk.
//
// usage: push_to_account JOURNAL_FOLDER SERVICE_URL REFRESH_TOKEN quit|wait
// It prints "pushed <workout id>" once the account answered the push with its upload job, types a note for the
// ride, and then quits as the user would ("quit") or runs on until it is killed ("wait").
#include <QCoreApplication>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "Account/AccountStore.hpp"
#include "Account/RefreshTokenStore.hpp"
#include "Push/PushPopover.hpp"
#include "SensorStore/SensorStore.hpp"
#include "SessionLog/SessionLog.hpp"
#include "Simulation/SimCatalog.hpp"
#include "Simulation/SimulatedCentral.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Settings.hpp"
#include "Window/ContentView.hpp"
#include "Window/QuitCoordinator.hpp"
#include "Window/window_harness.hpp"
#include "Workout/WorkoutJournal.hpp"
#include "recording/workout_recording.hpp"
#include "support/memory_secrets.hpp"

namespace {

constexpr double kRideSeconds = 4.0;

// Runs `step` every tenth of a second until it answers true.
void every100ms(QObject* owner, std::function<bool()> step) {
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, step = std::move(step)] {
        if (step()) timer->deleteLater();
    });
    timer->start(100);
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5 || (arguments[4] != QLatin1String("quit") && arguments[4] != QLatin1String("wait"))) {
        std::fputs("usage: push_to_account JOURNAL_FOLDER SERVICE_URL REFRESH_TOKEN quit|wait\n", stderr);
        return 2;
    }
    const QUrl service(arguments[2]);
    const bool quits = arguments[4] == QLatin1String("quit");

    QTemporaryDir scratch;  // settings and session log
    Settings settings(scratch.filePath(QStringLiteral("settings.ini")));
    settings.set(QStringLiteral("onboardingVersion"), 1);
    WorkoutJournal journal(arguments[1], mainScheduler());
    SimulatedCentral central(mainScheduler(), systemClock());
    simcatalog::addStandardDevices(central, false);
    WorkoutServices workoutServices;
    workoutServices.journal = &journal;
    SensorStore sensors(central, settings, systemClock(), mainScheduler(), workoutServices);
    MemorySecrets secrets;
    secrets.values[QString::fromLatin1(RefreshTokenStore::account)] = arguments[3];
    QNetworkAccessManager session;
    AccountStore account(AccountConfig{service, QStringLiteral("pedalwick-test-client"), service},
                         AccountStore::Services{settings, secrets, mainScheduler(), systemClock(), HttpClient(session)},
                         AccountStore::Timing{});
    SessionLog log(scratch.filePath(QStringLiteral("logs")), systemClock(), nullptr);
    log.start();
    QuitCoordinator quit([] {}, [] { QCoreApplication::exit(0); });
    RecordingServices services;
    ContentView view({mainScheduler(), systemClock(), settings, log, quit, services, sensors, &sensors, &account,
                      &sensors, &account, {}});
    view.appeared();
    auto* push = qobject_cast<PushPopover*>(view.pushPopoverObject());

    enum class Step { PoweringOn, Connecting, Riding, Pushing, Answered };
    Step step = Step::PoweringOn;
    double rideStarted = 0;
    const double launched = systemClock().monotonicSeconds();
    every100ms(&app, [&] {
        switch (step) {
        case Step::PoweringOn:
            // The radio is on a moment after the launch, as the store's first scan finds it.
            if (systemClock().monotonicSeconds() - launched < 1.0) return false;
            sensors.connectDevice(simcatalog::trainer());
            step = Step::Connecting;
            return false;
        case Step::Connecting:
            if (!sensors.connectedIDs().contains(simcatalog::trainer())) return false;
            sensors.startWorkout(recording::WorkoutMode::Biking);
            rideStarted = systemClock().monotonicSeconds();
            step = Step::Riding;
            return false;
        case Step::Riding:
            if (systemClock().monotonicSeconds() - rideStarted < kRideSeconds || !account.hasUser()) return false;
            sensors.stopWorkout();
            if (!sensors.hasPendingPush()) {
                std::fputs("push_to_account: the ride did not become the pending push\n", stderr);
                QCoreApplication::exit(3);
                return true;
            }
            push->pushToAccount();
            step = Step::Pushing;
            return false;
        case Step::Pushing: {
            const std::optional<QString> pending = sensors.pendingWorkoutId();
            if (!pending || account.lastUploadWorkoutId() != pending) return false;
            std::printf("pushed %s\n", qPrintable(*pending));
            std::fflush(stdout);
            push->setNote(QStringLiteral("Typed after the push"));
            if (quits) view.requestQuit();
            step = Step::Answered;
            return true;
        }
        case Step::Answered: return true;
        }
        return true;
    });
    return QCoreApplication::exec();
}
