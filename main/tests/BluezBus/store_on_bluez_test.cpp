// The sensor store on the real Bluetooth backend against the BlueZ stand-in: Bluetooth switched off and on in
// the middle of a ride (the devices key and list showing the link down meanwhile, and every link that comes
// back listed and named, also one that no scan result names), a remembered device whose services are never
// found, and an adapter that appears after a launch without one.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "App/AdapterFallbackCentral.hpp"
#include "Bluetooth/QtBleCentral.hpp"
#include "Bluetooth/QtBleMapping.hpp"
#include "SensorStore/DeviceList.hpp"
#include "SensorStore/DeviceListModel.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Simulation/SimCatalog.hpp"
#include "Simulation/SimulatedCentral.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Settings.hpp"
#include "Window/ToolbarStatus.hpp"
#include "fake_bluez.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"

namespace {

const char* kTrainerGatt = R"({"name": "KICKR 1234", "advertised": ["1826"], "services": [
    {"uuid": "1826", "characteristics": [{"uuid": "2ad2", "flags": ["notify"]},
                                         {"uuid": "2ad9", "flags": ["write", "indicate"]},
                                         {"uuid": "2ada", "flags": ["notify"]}]}]})";

DeviceId trainerId() { return *qtble::deviceIdForAddress(QBluetoothAddress(fakeTrainerAddress)); }
DeviceId strapId() { return *qtble::deviceIdForAddress(QBluetoothAddress(fakeStrapAddress)); }

// The application's scheduler, with its one-off waits (`after`) shortened by a factor where a test would otherwise
// sit through them: a failed reconnection tried again after 3 s. Repeating work (the workout tick) keeps its pace.
class ShortWaitScheduler final : public Scheduler {
public:
    ShortWaitScheduler(QObject* context, double waitFactor) : qt_(context), waitFactor_(waitFactor) {}
    void post(Task task) override { qt_.post(std::move(task)); }
    ScheduledTask after(double seconds, Task task) override { return qt_.after(seconds * waitFactor_, std::move(task)); }
    ScheduledTask every(double seconds, Task task) override { return qt_.every(seconds, std::move(task)); }

private:
    QtScheduler qt_;
    double waitFactor_;
};

// Settings in a private file, with the devices remembered from a last session.
struct RememberingSettings {
    explicit RememberingSettings(const QStringList& remembered) : settings(dir.filePath(QStringLiteral("settings.ini"))) {
        if (!remembered.isEmpty()) settings.set(SensorStore::rememberedDevicesKey, remembered);
    }
    QTemporaryDir dir;
    Settings settings;
};

// A store over a central, with its settings in a private file and the status texts recorded.
struct StoreUnderTest : RememberingSettings {
    explicit StoreUnderTest(BleCentral& central, const QStringList& remembered = {}, double waitFactor = 1.0)
        : RememberingSettings(remembered), scheduler(&context, waitFactor), store(central, settings, systemClock(), scheduler) {
        QObject::connect(&store, &SensorStore::statusChanged, [this] { statuses << store.status(); });
    }
    QObject context;
    ShortWaitScheduler scheduler;
    SensorStore store;
    QStringList statuses;
};

}  // namespace

TEST(StoreOnBluez, BluetoothSwitchedOffMidRideKeepsItsStatusAndTheLinkComesBackWhenItIsOn) {
    FakeBluez bluez;
    ASSERT_TRUE(bluez.ready()) << bluez.problem().toStdString();
    testing_support::LogCapture logs{logging::LogLevel::Info};
    bluez.mock(QStringLiteral("AddLeDevice"), {QStringLiteral("hci0"), fakeTrainerAddress, QString::fromLatin1(kTrainerGatt),
                                               QVariant::fromValue<qint16>(qint16(-50))});
    QtBleCentral central;
    StoreUnderTest s(central);
    SensorStore& store = s.store;
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.status() == QStringLiteral("Scanning…"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.peripherals().isEmpty(); }, 5000));
    store.connectDevice(trainerId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.ergAvailable(); }, 5000));
    store.startWorkout(recording::WorkoutMode::Biking);
    ToolbarStatus toolbar(&store, nullptr);
    const auto trainerRow = [&] {
        for (const ListedDevice& d : store.listedDevices()) {
            if (d.peripheral.id == trainerId()) return std::optional<DeviceLink>(d.link);
        }
        return std::optional<DeviceLink>();
    };
    ASSERT_TRUE(toolbar.anyConnected());
    EXPECT_EQ(toolbar.devicesTitle(), QStringLiteral("Devices · KICKR"));
    EXPECT_EQ(trainerRow(), DeviceLink::Mine);

    s.statuses.clear();
    bluez.mock(QStringLiteral("SetPowered"), {QStringLiteral("hci0"), false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.status() == QStringLiteral("Bluetooth unavailable (4)"); }, 5000));
    QTest::qWait(1500);
    EXPECT_EQ(s.statuses, QStringList{"Bluetooth unavailable (4)"}) << "the link's drop writes nothing over it";
    EXPECT_TRUE(store.workoutRunning()) << "the trainer is waited for";
    EXPECT_TRUE(store.connectedIDs().contains(trainerId()));
    EXPECT_FALSE(store.ergAvailable());
    // The link is down: the key and the row do not claim it.
    EXPECT_FALSE(toolbar.anyConnected());
    EXPECT_EQ(toolbar.devicesTitle(), QStringLiteral("Devices (1)"));
    EXPECT_NE(trainerRow(), DeviceLink::Mine);

    s.statuses.clear();
    bluez.mock(QStringLiteral("SetPowered"), {QStringLiteral("hci0"), true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.statuses.contains(QStringLiteral("Scanning…")); }, 5000));
    // The trainer advertises again.
    bluez.mock(QStringLiteral("SetInRange"), {QStringLiteral("hci0"), fakeTrainerAddress, true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.ergAvailable(); }, 10000)) << s.statuses.join(u" | ").toStdString();
    EXPECT_EQ(s.statuses.mid(0, 2), (QStringList{"Ready", "Scanning…"}));
    EXPECT_EQ(store.status(), QStringLiteral("Reconnected: KICKR 1234"));
    EXPECT_TRUE(store.workoutRunning());
    EXPECT_TRUE(toolbar.anyConnected());
    EXPECT_EQ(toolbar.devicesTitle(), QStringLiteral("Devices · KICKR"));
    EXPECT_EQ(trainerRow(), DeviceLink::Mine);
    store.stopWorkout();
}

// A laptop that sleeps and wakes during a ride: Bluetooth off and on again, ten times. The strap advertises again
// and may be named by a scan; the trainer reconnects without advertising, so no scan result names it. After each
// cycle every device whose link is up is a row of ours in the devices list and is named on the devices key.
TEST(StoreOnBluez, EveryLinkBackAfterBluetoothIsOnAgainIsListedAndNamedOnTheKeyAlsoOneNoScanNames) {
    FakeBluez bluez;
    ASSERT_TRUE(bluez.ready()) << bluez.problem().toStdString();
    testing_support::LogCapture logs{logging::LogLevel::Info};
    for (const auto& [address, gatt] : {std::pair{fakeTrainerAddress, kTrainerGatt}, std::pair{fakeStrapAddress, fakeStrapGatt}}) {
        bluez.mock(QStringLiteral("AddLeDevice"), {QStringLiteral("hci0"), address, QString::fromLatin1(gatt),
                                                   QVariant::fromValue<qint16>(qint16(-50))});
    }
    QtBleCentral central;
    StoreUnderTest s(central, {}, 0.1);
    SensorStore& store = s.store;
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.peripherals().size() == 2; }, 5000));
    store.connectDevice(trainerId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.ergAvailable(); }, 5000));
    store.connectDevice(strapId());
    const QSet<DeviceId> both{trainerId(), strapId()};
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.linkedIDs() == both; }, 5000));
    store.startWorkout(recording::WorkoutMode::Biking);
    bluez.mock(QStringLiteral("SetAdvertising"), {QStringLiteral("hci0"), fakeTrainerAddress, false});
    // The rider scanned during the ride: the scan runs on through the cycles, so only an advertisement could name
    // the trainer (the last check holds that none did).
    store.scan();
    ToolbarStatus toolbar(&store, nullptr);
    const auto rowsOfOurs = [&] {
        QStringList ids;
        for (const DeviceListModel::Row& row : store.devices()->rows()) {
            if (row.link == DeviceLink::Mine) ids << row.id;
        }
        ids.sort();
        return ids;
    };
    const auto foundTrainer = [&] {
        const std::vector<std::string> messages = logs.messages();
        return std::count_if(messages.begin(), messages.end(), [](const std::string& m) { return m.starts_with("Found KICKR"); });
    };
    const auto foundBefore = foundTrainer();

    for (int cycle = 1; cycle <= 10; ++cycle) {
        SCOPED_TRACE(testing::Message() << "cycle " << cycle);
        s.statuses.clear();
        bluez.mock(QStringLiteral("SetPowered"), {QStringLiteral("hci0"), false});
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.status() == QStringLiteral("Bluetooth unavailable (4)"); }, 5000));
        bluez.mock(QStringLiteral("SetPowered"), {QStringLiteral("hci0"), true});
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.statuses.contains(QStringLiteral("Scanning…")); }, 5000));
        bluez.mock(QStringLiteral("SetInRange"), {QStringLiteral("hci0"), fakeStrapAddress, true});
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.linkedIDs() == both && store.ergAvailable(); }, 10000))
            << s.statuses.join(u" | ").toStdString();
        EXPECT_EQ(rowsOfOurs(), sortedByBytes(both)) << "in the devices popover";
        EXPECT_TRUE(toolbar.anyConnected());
        for (const QString& word : {QStringLiteral("KICKR"), QStringLiteral("HRM-Pro")}) {
            EXPECT_TRUE(toolbar.devicesTitle().contains(word)) << toolbar.devicesTitle().toStdString();
        }
        EXPECT_TRUE(store.workoutRunning());
    }
    EXPECT_EQ(foundTrainer(), foundBefore) << "no scan result named the trainer";
    store.stopWorkout();
}

TEST(StoreOnBluez, ARememberedDeviceWhoseServicesAreNeverFoundSaysSoOnTheStatusLine) {
    FakeBluez bluez;
    ASSERT_TRUE(bluez.ready()) << bluez.problem().toStdString();
    testing_support::LogCapture logs{logging::LogLevel::Info};
    bluez.mock(QStringLiteral("AddLeDevice"), {QStringLiteral("hci0"), fakeTrainerAddress, QString::fromLatin1(kTrainerGatt),
                                               QVariant::fromValue<qint16>(qint16(-50))});
    bluez.mock(QStringLiteral("SetStallsResolve"), {QStringLiteral("hci0"), fakeTrainerAddress, true});
    // The same backend with a time-out short enough for a test.
    QtBleCentral central(nullptr, 1.0);
    StoreUnderTest s(central, {trainerId()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.statuses.contains(QStringLiteral("Scanning…")); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.store.status().startsWith(QStringLiteral("Connection failed")); }, 8000))
        << s.statuses.join(u" | ").toStdString();
    EXPECT_EQ(s.store.status(), QStringLiteral("Connection failed: Services not found within 1 s"));
    const std::vector<std::string> messages = logs.messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "KICKR 1234 from last session failed to connect: Services not found within 1 s"),
              messages.end());
    EXPECT_TRUE(s.store.connectedIDs().isEmpty()) << "not retried";
}

TEST(StoreOnBluez, AnAdapterThatAppearsAfterALaunchWithoutOneIsUsed) {
    FakeBluez bluez(FakeBluez::With::BluezWithoutAdapter);
    ASSERT_TRUE(bluez.ready()) << bluez.problem().toStdString();
    testing_support::LogCapture logs{logging::LogLevel::Info};
    QObject simContext;
    QtScheduler simScheduler(&simContext);
    auto simulated = std::make_unique<SimulatedCentral>(simScheduler, systemClock());
    simcatalog::addStandardDevices(*simulated, false);
    simulated->setStreaming(false);
    SimulatedCentral& sim = *simulated;
    AdapterFallbackCentral central(std::move(simulated), [] { return std::make_unique<QtBleCentral>(); });
    StoreUnderTest s(central);
    SensorStore& store = s.store;
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.status() == QStringLiteral("Scanning…"); }, 5000));
    EXPECT_TRUE(store.simulatedRadio());
    EXPECT_EQ(store.radioHint(), QStringLiteral("NO BLUETOOTH ADAPTER FOUND: THESE DEVICES ARE SIMULATED."));

    // A simulated device is connected when the adapter comes: it waits until the device is disconnected.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<BlePeripheral> listed = store.peripherals();
        return std::any_of(listed.begin(), listed.end(), [](const BlePeripheral& p) { return p.id == simcatalog::heartStrap(); });
    }, 5000));
    store.connectDevice(simcatalog::heartStrap());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.isLinked(simcatalog::heartStrap()); }, 5000));
    bluez.mock(QStringLiteral("AddAdapter"), {QStringLiteral("hci0"), QStringLiteral("pedalwick-test")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return central.adapterWaiting(); }, 5000));
    EXPECT_TRUE(store.simulatedRadio());
    EXPECT_EQ(store.radioHint(),
              QStringLiteral("A BLUETOOTH ADAPTER IS NOW AVAILABLE: DISCONNECT THE SIMULATED DEVICES TO USE IT."));

    bluez.mock(QStringLiteral("AddLeDevice"), {QStringLiteral("hci0"), fakeTrainerAddress, QString::fromLatin1(kTrainerGatt),
                                               QVariant::fromValue<qint16>(qint16(-50))});
    s.statuses.clear();
    store.disconnectDevice(simcatalog::heartStrap());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.simulatedRadio(); }, 5000));
    EXPECT_TRUE(store.radioHint().isEmpty());
    const std::vector<std::string> messages = logs.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Bluetooth adapter found: using real devices"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.statuses.contains(QStringLiteral("Scanning…")); }, 5000));
    EXPECT_TRUE(s.statuses.contains(QStringLiteral("Ready")));
    // The real radio's devices are listed, the simulated ones are gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.peripherals().size() == 1; }, 5000));
    EXPECT_EQ(store.peripherals()[0].id, trainerId());
}
