#pragma once
// A sensor store on the simulated radio, the manual clock and scheduler, and settings in a private file; the
// log records of the store and the core are captured.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "SensorStore/SensorStore.hpp"
#include "Simulation/SimCatalog.hpp"
#include "Simulation/SimPackets.hpp"
#include "Simulation/SimTrainer.hpp"
#include "Simulation/SimulatedCentral.hpp"
#include "SensorStore/DeviceFilter.hpp"
#include "Support/Settings.hpp"
#include "Workout/WorkoutJournal.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"

class StoreTest : public testing::Test {
public:
    // Names the runs of a test on the two kinds of trainer.
    static std::string trainerKind(const testing::TestParamInfo<bool>& info) { return info.param ? "Strict" : "Lenient"; }

protected:
protected:
    StoreTest() : scheduler(clock) { settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.ini"))); }

    // One launch of the application: a new radio with the standard devices (names without the simulated mark)
    // and a new store over the same settings. Streams are off: tests send the packets.
    void launch(AdapterState state = AdapterState::PoweredOn) {
        store.reset();
        central = std::make_unique<SimulatedCentral>(scheduler, clock, state);
        simcatalog::addStandardDevices(*central, false);
        if (strictTrainer) central->deviceAs<SimTrainer>(simcatalog::trainer())->setStrict(true, 0.0);
        central->setStreaming(false);
        store = std::make_unique<SensorStore>(*central, *settings, clock, scheduler, services());
    }
    // The workout's outside services, recorded instead of reaching the desktop and the usage counts.
    WorkoutServices services() {
        WorkoutServices s;
        s.keepAwake = [this](bool on) { keptAwake = on; };
        s.workoutStarted = [this] { usage << QStringLiteral("started"); };
        s.workoutEnded = [this](recording::WorkoutMode, bool plan, bool chime, double seconds) {
            usage << QStringLiteral("ended plan=%1 chime=%2 %3 s")
                         .arg(QLatin1String(plan ? "true" : "false"), QLatin1String(chime ? "true" : "false"))
                         .arg(seconds);
        };
        s.ergWritten = [this] { ++ergWrites; };
        s.gearingWritten = [this] { ++gearingWrites; };
        s.chime = [this] { ++chimes; };
        s.journal = journal.get();
        return s;
    }
    // Lets virtual time pass, running every task that falls due.
    void settle(double seconds = 1.0) { scheduler.advance(seconds); }
    void connectAndSettle(const DeviceId& id) {
        store->connectDevice(id);
        settle(1.0);
    }
    // A launch whose devices stream by themselves, with the trainer connected: where the ride tests start.
    void launchWithTrainer() {
        launch();
        central->setStreaming(true);
        settle();
        connectAndSettle(simcatalog::trainer());
    }
    // The device sends a packet on a characteristic (delivered because the store subscribed to it).
    void sendPacket(const DeviceId& id, std::uint16_t service, std::uint16_t characteristic, const QByteArray& bytes) {
        central->send(id, {BleUuid::fromShort(service), BleUuid::fromShort(characteristic), bytes});
        scheduler.runDue();
    }
    // The messages logged under a target (at one level, when given), in order.
    QStringList logged(const std::string& target, std::optional<logging::LogLevel> level = std::nullopt) const {
        QStringList out;
        for (const auto& r : logs.records()) {
            if (r.target == target && (!level || r.level == *level)) out << QString::fromStdString(r.message);
        }
        return out;
    }
    QStringList loggedAt(logging::LogLevel level, const std::string& target) const { return logged(target, level); }
    // The names of the listed devices with their link, in list order.
    QStringList listed() const {
        QStringList out;
        for (const ListedDevice& d : store->listedDevices()) {
            const char* link = d.link == DeviceLink::Mine ? "mine" : d.link == DeviceLink::HeldByOther ? "held" : "available";
            out << d.peripheral.name.value_or(QStringLiteral("?")) + QStringLiteral(" [") + QLatin1String(link) + u']';
        }
        return out;
    }

    testing_support::LogCapture logs{logging::LogLevel::Info};
    QTemporaryDir dir;
    ManualClock clock;
    ManualScheduler scheduler;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SimulatedCentral> central;
    std::unique_ptr<SensorStore> store;
    // None unless a test keeps its workouts on disk.
    std::unique_ptr<WorkoutJournal> journal;
    // The trainer refuses a control point write while its answer to the previous one is not sent yet.
    bool strictTrainer = false;
    bool keptAwake = false;
    QStringList usage;
    int ergWrites = 0;
    int gearingWrites = 0;
    int chimes = 0;
};
