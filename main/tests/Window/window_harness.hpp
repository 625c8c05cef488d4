/*
 * Builds a complete main-window controller whose effects end up in plain fields a test can read.
 * Time is one ManualClock moved by `scheduler`; settings and session log live in a temporary
 * folder, and outgoing calls collect in `services.calls`, `ends` and `opened`. With the simulated
 * radio, devices feed a SensorStore, which feeds the view and the help menu; without it both go
 * without sensors. A test constructs the harness, may call `ride` to bring links up, then drives
 * `view` and advances `scheduler`.
 */
#pragma once
// A main-window controller over test stand-ins: virtual time, a private settings file and session log, a
// workout that tests steer, and a record of the services it starts.
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "SensorStore/SensorStore.hpp"
#include "SessionLog/SessionLog.hpp"
#include "Simulation/SimCatalog.hpp"
#include "Simulation/SimulatedCentral.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Settings.hpp"
#include "Window/ContentView.hpp"
#include "Window/HelpMenu.hpp"
#include "Window/QuitCoordinator.hpp"
#include "SupportServices/WindowServices.hpp"
#include "quit_fakes.hpp"

// Turns each recorded service call into one line of text in `calls`, in call order, so a test can
// compare both arguments and sequence.
struct RecordingServices : WindowServices {
    std::vector<std::string> calls;
    void startUsage() override { calls.push_back("usage start"); }
    void overlayChanged(bool on) override { calls.push_back(on ? "overlay on" : "overlay off"); }
    // std::to_string writes a double with six decimals, so 2.5 seconds is recorded as "2.500000";
    // expected texts must match that form.
    void extraPanelOpen(ExtraPanelID panel, double seconds) override {
        calls.push_back("open " + extraPanelRawValue(panel).toStdString() + " " + std::to_string(seconds));
    }
    void checkCrashReportsAtLaunch() override { calls.push_back("crash check"); }
    void checkUpdatesAtLaunch() override { calls.push_back("update check"); }
    void onboardingReport(const QString& furthest, bool finished) override {
        calls.push_back("onboarding " + furthest.toStdString() + (finished ? " finished" : " left"));
    }
    void setUsageSharing(bool on) override { calls.push_back(on ? "sharing on" : "sharing off"); }
    void checkUpdatesNow() override { calls.push_back("update now"); }
    void showEquipmentReports() override { calls.push_back("equipment reports"); }
    void composeFeedback(const QStringList& devices) override {
        calls.push_back("feedback: " + devices.join(QStringLiteral(", ")).toStdString());
    }
    // The answer `usageSharing` gives. `setUsageSharing` only records its call and leaves this as
    // it is, so a test sets it directly.
    bool sharing = false;
    bool usageSharing() const override { return sharing; }
    void landscapeMinute(quint32 frames, quint32 over20ms, quint32 over33ms) override {
        calls.push_back("landscape minute " + std::to_string(frames) + "," + std::to_string(over20ms) + "," +
                        std::to_string(over33ms));
    }
    void workoutOutcome(usage::UsageOutcome outcome) override {
        calls.push_back("outcome " + std::string(usage::outcome_label(outcome)));
    }
};

struct WindowHarness {
    // Declared first because settings and log take their paths from it; being destroyed last, the
    // folder outlives both.
    QTemporaryDir root;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    Settings settings{root.filePath(QStringLiteral("settings.ini"))};
    SessionLog log{root.filePath(QStringLiteral("logs")), clock, nullptr};
    std::vector<std::string> ends;
    // Both callbacks append to `ends`, so its order shows whether the "will terminate" step came
    // before the termination itself.
    QuitCoordinator quit{[this] { ends.push_back("will terminate"); }, [this] { ends.push_back("terminate"); }};
    RecordingServices services;
    FakeWorkout workout;
    FakeTeardown teardown;
    FakeAccount account;
    // The simulated devices and the sensor store, when the window shows readings.
    std::unique_ptr<SimulatedCentral> central;
    // Declared after `central` and before `view`: destruction runs in reverse, so the store goes
    // before the radio it refers to and after the view that holds a plain pointer to it.
    std::unique_ptr<SensorStore> sensors;
    std::unique_ptr<ContentView> view;
    std::vector<QUrl> opened;
    HelpMenu help{settings, services, [this](const QUrl& url) { opened.push_back(url); }};

    enum class Radio { none, simulated };

    explicit WindowHarness(bool onboarded = true, Radio radio = Radio::none) {
        log.start();
        // Written before the view is built, so the view finds onboarding done from its first
        // moment.
        if (onboarded) settings.set(QStringLiteral("onboardingVersion"), 1);
        if (radio == Radio::simulated) {
            central = std::make_unique<SimulatedCentral>(scheduler, clock);
            simcatalog::addStandardDevices(*central);
            sensors = std::make_unique<SensorStore>(*central, settings, clock, scheduler);
            help.setSensors(sensors.get());
        }
        view = std::make_unique<ContentView>(ContentView::Dependencies{
            scheduler, clock, settings, log, quit, services, workout, &teardown, &account, sensors.get()});
    }
    // Connects the devices and lets them stream for a while on virtual time.
    void ride(std::initializer_list<DeviceId> devices, double seconds = 20) {
        // Gives the simulation a second of virtual time before connecting, so `ride(devices, 3)`
        // moves the clock by 4 s. Needs Radio::simulated, since `sensors` is null otherwise.
        scheduler.advance(1);
        for (const DeviceId& id : devices) sensors->connectDevice(id);
        scheduler.advance(seconds);
    }
};
