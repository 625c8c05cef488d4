// Links lost during a workout: reconnection, retries, giving up, the end of the workout, and manual ERG
// coming back with the trainer.
#include "ride_fixture.hpp"

#include "Window/ToolbarStatus.hpp"
#include "equipment/equipment_log.hpp"

namespace {
using simcatalog::heartStrap;
using simcatalog::trainer;

// The times of the connection requests made for a device.
QList<double> connectTimes(const SimulatedCentral& central, const DeviceId& id) {
    // Reads the central's journal, so a test that clears the journal first sees only the requests
    // made after that.
    QList<double> out;
    for (const SimCall& c : central.calls(SimCall::Kind::Connect)) {
        if (c.device == id) out << c.at;
    }
    return out;
}
}  // namespace

// A parameterised fixture: the parameter picks the kind of trainer, and each TEST_P below runs
// once for each kind.
class LinkLossTest : public RideOnEitherTrainer {
protected:
    // A ride with manual ERG holding 200 W on the trainer, the heart strap beside it.
    void rideAt200Watts() {
        connectAndSettle(trainer());
        connectAndSettle(heartStrap());
        store->startWorkout(recording::WorkoutMode::Biking);
        store->toggleErgEngaged();
        // The step is relative, and here it lands on 200 W. The assertion after settling confirms
        // that the target reached the simulated trainer, not just the store.
        store->adjustErgTarget(+50);
        settle();
        ASSERT_EQ(central->world().ergTarget(), 200.0);
        // Cleared last, so that the writes, connection requests and log lines a test looks at come
        // from its own steps and not from this setup.
        central->clearJournal();
        logs.clear();
    }
    // The lookup uses at(), which throws for a device without an entry, so call this only for a
    // device the equipment log already holds.
    std::uint32_t drops(const DeviceId& id) const {
        return store->equipment()->with_state([&](const equipment::Log& log) { return log.devices.at(id.toStdString()).drops; });
    }
};

TEST_P(LinkLossTest, ATrainerDropHoldingManualErgReconnectsAndGetsItsTargetBack) {
    rideAt200Watts();
    // Five seconds of riding give the workout a distance to keep and a power reading that has to
    // vanish with the link.
    indoorBikeData(30.0, 200);
    settle(5.0);
    const double distance = store->snapshot().distanceMeters;

    central->apply(simfault::Drop{trainer(), QStringLiteral("The connection has timed out unexpectedly.")});
    // Handles the drop without waiting out the reconnection, so the checks below see the state in
    // between. Settling for a second here would already show the trainer back.
    scheduler.runDue();
    EXPECT_EQ(store->status(), QStringLiteral("Reconnecting to KICKR CORE 5A1B…"));
    EXPECT_EQ(loggedAt(logging::LogLevel::Warn, "ble"),
              QStringList{"KICKR CORE 5A1B dropped: The connection has timed out unexpectedly."});
    EXPECT_TRUE(logged("ble").contains(QStringLiteral("Reconnecting to KICKR CORE 5A1B")));
    EXPECT_FALSE(store->ergAvailable());
    EXPECT_FALSE(store->ergEngaged());
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Connect a trainer to enable ERG"));
    EXPECT_FALSE(store->snapshot().hasPower);
    EXPECT_EQ(store->snapshot().powerWatts, 0.0);
    EXPECT_EQ(store->snapshot().distanceMeters, distance) << "the workout keeps its distance";
    EXPECT_TRUE(store->workoutRunning());
    EXPECT_EQ(drops(trainer()), 1u) << "the drop is in the equipment log";

    settle(1.0);
    EXPECT_EQ(store->status(), QStringLiteral("Reconnected: KICKR CORE 5A1B"));
    // 05 sets the target power and the watts follow as 16 bits, low byte first: 200 is 0x00C8,
    // hence c8 00. Control has to be requested again because the new link does not inherit it.
    EXPECT_EQ(controlWrites(), (QStringList{"00", "05c800"})) << "Request Control, then 200 W again";
    EXPECT_TRUE(store->ergEngaged());
    EXPECT_EQ(central->world().ergTarget(), 200.0);
    EXPECT_TRUE(store->workoutRunning());
}

TEST_P(LinkLossTest, FailingReconnectionsAreRetriedEveryThreeSecondsUntilTheWaitRunsOut) {
    rideAt200Watts();
    const double lostAt = clock.monotonicSeconds();
    // A thousand failures cannot be used up: five minutes hold at most about a hundred attempts
    // when each is followed by a three-second pause.
    central->apply(simfault::FailConnects{trainer(), 1000, QStringLiteral("Peer removed pairing information")});
    central->apply(simfault::Drop{trainer()});
    settle(30.0);
    const QList<double> attempts = connectTimes(*central, trainer());
    ASSERT_GE(attempts.size(), 9);
    // The first attempt comes at the moment of the drop, with no pause before it.
    EXPECT_NEAR(attempts[0], lostAt, 1e-9);
    for (qsizetype i = 1; i < attempts.size(); ++i) {
        // The three seconds run from the failure, which comes kConnectSeconds after the request,
        // so the gap between two requests is the sum of both.
        EXPECT_NEAR(attempts[i] - attempts[i - 1], SimulatedCentral::kConnectSeconds + 3.0, 1e-6) << i;
    }
    EXPECT_EQ(store->status(), QStringLiteral("Reconnecting to KICKR CORE 5A1B…")) << "a retry changes no status";
    // A device being waited for still counts as connected here; it leaves the set when the wait is
    // given up.
    EXPECT_TRUE(store->connectedIDs().contains(trainer()));

    // With the 30 seconds before, this makes 330 since the drop, well past the five-minute limit.
    settle(300.0);
    EXPECT_FALSE(store->connectedIDs().contains(trainer()));
    EXPECT_EQ(store->status(), QStringLiteral("Lost KICKR CORE 5A1B")) << "the workout tick saw the expiry before the next failure";
    const double lastAttempt = connectTimes(*central, trainer()).last();
    EXPECT_LT(lastAttempt - lostAt, 300.0);
    EXPECT_TRUE(store->workoutRunning()) << "the heart strap still drives the workout";
    // Long enough for several more retries at the pace measured above, so an unchanged last time
    // means that they have stopped.
    settle(30.0);
    EXPECT_EQ(connectTimes(*central, trainer()).last(), lastAttempt) << "no retry after the give-up";
}

TEST_P(LinkLossTest, ADeviceOutOfRangeForFiveMinutesIsLostAndTheLastSensorGoneEndsTheWorkout) {
    rideAt200Watts();
    // Out of range, the connection request stays pending instead of failing, so this wait runs out
    // without the retry cycle of the test above.
    central->apply(simfault::Range{trainer(), false});
    settle(299.0);
    EXPECT_EQ(store->status(), QStringLiteral("Reconnecting to KICKR CORE 5A1B…"));
    // The 299 seconds before and this one reach the limit of 300 exactly, which pins the give-up
    // to that second.
    settle(1.0);
    EXPECT_EQ(store->status(), QStringLiteral("Lost KICKR CORE 5A1B"));
    EXPECT_TRUE(loggedAt(logging::LogLevel::Warn, "ble").contains(QStringLiteral("KICKR CORE 5A1B didn't come back in 5 minutes")));
    EXPECT_FALSE(store->connectedIDs().contains(trainer()));
    EXPECT_FALSE(central->isPending(trainer())) << "the pending connection request is withdrawn";
    // Giving up ends the wait but does not forget the device.
    EXPECT_TRUE(store->remembered().contains(trainer()));
    EXPECT_TRUE(store->workoutRunning());

    store->disconnectDevice(heartStrap());
    EXPECT_FALSE(store->workoutRunning()) << "nothing is left to drive the workout";
    EXPECT_EQ(store->status(), QStringLiteral("Disconnected HRM-Pro 41C2"));
    // The stop is logged once, not again for each device that went.
    EXPECT_EQ(logged("workout").filter(QStringLiteral("Stopped:")).size(), 1);
}

TEST_P(LinkLossTest, TheOnlyDeviceLostEndsTheWorkoutAndADropOutsideAWorkoutIsNotWaitedFor) {
    connectAndSettle(trainer());
    store->startWorkout(recording::WorkoutMode::Biking);
    settle(5.0);
    central->apply(simfault::Range{trainer(), false});
    // Together with the status checked next, this shows the same limit with no other sensor left:
    // the give-up itself must end the workout.
    settle(301.0);
    EXPECT_EQ(store->status(), QStringLiteral("Lost KICKR CORE 5A1B"));
    EXPECT_FALSE(store->workoutRunning());

    central->apply(simfault::Range{trainer(), true});
    connectAndSettle(trainer());
    // Cleared after the manual connection, so that any request found below would be an automatic
    // one.
    central->clearJournal();
    central->apply(simfault::Drop{trainer()});
    // An automatic reconnection would start at once, as in the tests above, so ten seconds without
    // a request prove there is none.
    settle(10.0);
    EXPECT_EQ(store->status(), QStringLiteral("Disconnected"));
    EXPECT_TRUE(connectTimes(*central, trainer()).isEmpty());
}

// testing::Bool() supplies false and true, and trainerKind names the two variants. GoogleTest
// expands the suite when the tests are registered to run, so the TEST_P tests after this line are
// included.
INSTANTIATE_TEST_SUITE_P(Trainers, LinkLossTest, testing::Bool(), StoreTest::trainerKind);

TEST_P(LinkLossTest, BluetoothSwitchedOffKeepsItsStatusWhileTheLinksWaitAndTheyReconnectWhenItIsOn) {
    rideAt200Watts();
    QStringList statuses;
    // Collects each status as it is signalled, since reading the store after settling would miss
    // short-lived ones such as "Ready".
    QObject::connect(store.get(), &SensorStore::statusChanged, [&] { statuses << store->status(); });
    central->apply(simfault::Adapter{AdapterState::PoweredOff});
    settle(30.0);
    EXPECT_EQ(statuses, QStringList{"Bluetooth unavailable (4)"}) << "the links' drops write nothing over it";
    EXPECT_TRUE(store->workoutRunning());
    EXPECT_EQ(store->connectedIDs(), (QSet<DeviceId>{trainer(), heartStrap()})) << "both are waited for";

    statuses.clear();
    central->apply(simfault::Adapter{AdapterState::PoweredOn});
    settle(2.0);
    // The checks below read the first two entries and the last one, so there must be enough of
    // them. The last is matched by its beginning alone, as either device may be the one to finish.
    ASSERT_GE(statuses.size(), 3);
    EXPECT_EQ(statuses.mid(0, 2), (QStringList{"Ready", "Scanning…"}));
    EXPECT_TRUE(statuses.last().startsWith(QStringLiteral("Reconnected: "))) << statuses.join(u" | ").toStdString();
    EXPECT_EQ(central->world().ergTarget(), 200.0) << "manual ERG comes back with the trainer";
    EXPECT_TRUE(store->ergEngaged());
}

TEST_P(LinkLossTest, WhileBluetoothIsOffTheDevicesKeyAndRowsShowTheLinksDownUntilTheyReconnect) {
    rideAt200Watts();
    ToolbarStatus toolbar(store.get(), nullptr);
    ASSERT_TRUE(toolbar.anyConnected());
    // Kept from before the switch-off, to compare the rows with once both links are back.
    const QStringList up = listed().filter(QStringLiteral("[mine]"));
    ASSERT_EQ(up.size(), 2);
    const QString count = QStringLiteral("Devices (%1)").arg(store->peripherals().size());

    central->apply(simfault::Adapter{AdapterState::PoweredOff});
    settle(5.0);
    ASSERT_EQ(store->status(), QStringLiteral("Bluetooth unavailable (4)"));
    // connectedIDs includes devices being waited for, so it still holds two here. The toolbar and
    // the rows must go by the links that are really up and show none.
    EXPECT_EQ(store->connectedIDs().size(), 2) << "both are waited for";
    EXPECT_FALSE(toolbar.anyConnected()) << "the key is not lime";
    EXPECT_EQ(toolbar.devicesTitle(), count) << "and names no device";
    EXPECT_TRUE(listed().filter(QStringLiteral("[mine]")).isEmpty()) << listed().join(u" | ").toStdString();

    // Back on, with the trainer still away: only the heart strap's link is up again.
    central->apply(simfault::Range{trainer(), false});
    central->apply(simfault::Adapter{AdapterState::PoweredOn});
    settle(3.0);
    // value(0) gives an empty string if no row matches, so a missing heart strap shows up as a
    // failed comparison and not as a crash.
    EXPECT_EQ(listed().filter(QStringLiteral("[mine]")), QStringList{up.filter(QStringLiteral("HRM")).value(0)})
        << listed().join(u" | ").toStdString();
    EXPECT_TRUE(toolbar.anyConnected());
    EXPECT_FALSE(toolbar.devicesTitle().contains(QStringLiteral("KICKR"))) << toolbar.devicesTitle().toStdString();

    central->apply(simfault::Range{trainer(), true});
    settle(3.0);
    // Both rows must be back with the same text and in the same order as before the switch-off.
    EXPECT_EQ(listed().filter(QStringLiteral("[mine]")), up);
    EXPECT_TRUE(toolbar.devicesTitle().startsWith(QStringLiteral("Devices · "))) << toolbar.devicesTitle().toStdString();
}
