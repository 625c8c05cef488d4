#pragma once
// A finished workout's way out, as the application runs it on virtual time: the simulated trainer recorded by
// a real sensor store (its journal in a temporary folder), the account store against the service peer (the
// refresh token in memory), the webhook at the peer's "/hook", and the push popover over both stores, or the
// main window's controller that owns it. Views shown here fail the test on any QML warning.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <memory>

#include "Account/AccountStore.hpp"
#include "Push/PushPopover.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Simulation/SimCatalog.hpp"
#include "Simulation/SimulatedCentral.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Settings.hpp"
#include "Window/ContentView.hpp"
#include "Window/HelpMenu.hpp"
#include "Window/QuitCoordinator.hpp"
#include "Window/window_harness.hpp"
#include "Workout/WorkoutJournal.hpp"
#include "support/http_peer.hpp"
#include "support/log_capture.hpp"
#include "support/memory_secrets.hpp"
#include "support/qml_window_fixture.hpp"
#include "support/service_peer.hpp"

class PushFlowTest : public QmlWindowTest {
protected:
    PushFlowTest();
    ~PushFlowTest() override;

    // One launch of the sensor store (a new process: a new journal over the same folder) on the simulated radio,
    // with the trainer connected and streaming.
    void launchSensors();
    // The account store: signed in as the peer's `user` when given (waiting for the user to load, unless told
    // not to), else signed out.
    void launchAccount(std::optional<QJsonObject> user, bool untilTheUserLoads = true);
    // Signs in through the browser, as the rider would in this session: the provider's sign-in page is passed at
    // once and its answer comes back to the account; waits until the user has loaded.
    void signIn();
    // The popover over both stores, with the usage outcomes, opened addresses and equipment reports recorded.
    void makePopover();
    // The main window's controller over both stores instead (its popover is `view->pushPopover()`).
    void makeView();
    // The popover alone in a window, and the main window of `view` at a size.
    void showPopover();
    void showMainWindow(int width, int height);
    // A ride of `seconds` on the trainer, stopped: it becomes the pending push.
    void ride(double seconds);
    void configureJob(const QStringList& statuses, const QString& error = {});

    // The requests the peer received as "METHOD /path".
    QStringList requestLines();
    // The body of the last request to `path`, parsed.
    QJsonObject lastBody(const QString& path);
    QStringList journalFiles();
    // Whether the item named `name` exists and is visible (a popover's body exists only while it is open).
    bool showing(const char* name);
    // The same, settled, and its middle within the window: where a click reaches it.
    bool placed(const char* name);
    // Lets the answers of the peer and the journal's writes come in (real time) and virtual time pass by `seconds`.
    void pass(double seconds);

    testing_support::LogCapture logs{logging::LogLevel::Info};
    ServicePeer peer;
    QTemporaryDir root;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    Settings settings{root.filePath(QStringLiteral("settings.ini"))};
    std::unique_ptr<WorkoutJournal> journal;
    std::unique_ptr<SimulatedCentral> central;
    std::unique_ptr<SensorStore> sensors;
    MemorySecrets secrets;
    QNetworkAccessManager session;
    std::unique_ptr<AccountStore> account;
    // The sign-in pages the account opened in the browser.
    QList<QUrl> signInPages;
    std::unique_ptr<PushPopover> popover;
    SessionLog log{root.filePath(QStringLiteral("logs")), clock, nullptr};
    bool logStarted = false;
    std::vector<std::string> ends;
    QuitCoordinator quit{[this] { ends.push_back("will terminate"); }, [this] { ends.push_back("terminate"); }};
    RecordingServices services;
    std::unique_ptr<ContentView> view;
    std::unique_ptr<HelpMenu> help;

    QStringList outcomes;
    QList<QUrl> opened;
    QStringList reports;
    int closes = 0;
};
