// Letting go of the trainer: the quit teardown (Stop, 0.4 s, every link cancelled, remembered devices kept) and
// a disconnect of the trainer, whose link is cancelled only after its ERG Stop went out.
#include "store_fixture.hpp"

#include "Simulation/SimTrainer.hpp"

namespace {
using simcatalog::heartStrap;
using simcatalog::trainer;

}  // namespace

class QuitTest : public StoreTest {
protected:
    void SetUp() override {
        launch();
        settle();
    }
    // (kind, device, time) of the writes and cancels, in order.
    struct Step {
        SimCall::Kind kind;
        DeviceId device;
        double at;
        QByteArray value;
    };
    std::vector<Step> writesAndCancels() const {
        std::vector<Step> out;
        for (const SimCall& c : central->journal()) {
            if (c.kind == SimCall::Kind::Write || c.kind == SimCall::Kind::Cancel) out.push_back({c.kind, c.device, c.at, c.value});
        }
        return out;
    }
    QStringList remembered() const { return settings->value(SettingKey<QStringList>{SensorStore::rememberedDevicesKey, {}}); }
};

TEST_F(QuitTest, QuitWritesStopThenCancelsEveryLinkAfterAPauseAndKeepsTheRememberedDevices) {
    connectAndSettle(trainer());
    connectAndSettle(heartStrap());
    store->startWorkout(recording::WorkoutMode::Biking);
    store->toggleErgEngaged();
    settle(0.1);
    const QStringList rememberedBefore = remembered();
    ASSERT_EQ(rememberedBefore.size(), 2);
    ASSERT_TRUE(store->needsQuitTeardown());
    central->clearJournal();
    logs.clear();

    const double began = clock.monotonicSeconds();
    bool done = false;
    store->beginQuitTeardown([&] { done = true; });
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Stopping ERG…"));
    EXPECT_TRUE(logged("app").contains(QStringLiteral("Quitting — releasing 2 link(s)")));
    settle(0.3);
    EXPECT_FALSE(done);
    EXPECT_TRUE(central->isLinked(trainer())) << "the trainer keeps its link while the Stop goes out";
    settle(0.2);
    ASSERT_TRUE(done);

    const std::vector<Step> steps = writesAndCancels();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, SimCall::Kind::Write);
    EXPECT_EQ(steps[0].value, QByteArray::fromHex("0801"));
    EXPECT_DOUBLE_EQ(steps[0].at, began);
    for (const Step& s : {steps[1], steps[2]}) {
        EXPECT_EQ(s.kind, SimCall::Kind::Cancel);
        EXPECT_DOUBLE_EQ(s.at, began + 0.4);
    }
    EXPECT_FALSE(central->isLinked(trainer()));
    EXPECT_FALSE(central->isLinked(heartStrap()));
    EXPECT_FALSE(store->needsQuitTeardown());
    EXPECT_FALSE(store->ergAvailable());
    EXPECT_FALSE(store->ergEngaged());
    EXPECT_EQ(remembered(), rememberedBefore);
    EXPECT_TRUE(loggedAt(logging::LogLevel::Info, "status").isEmpty()) << "the teardown shows no link statuses";

    // The next launch reconnects them.
    logs.clear();
    launch();
    settle(2.0);
    EXPECT_EQ(store->connectedIDs(), (QSet<DeviceId>{trainer(), heartStrap()}));
    EXPECT_TRUE(store->ergAvailable());
}

TEST_F(QuitTest, QuitWithOnlyAStrapWritesNothing) {
    connectAndSettle(heartStrap());
    central->clearJournal();
    bool done = false;
    store->beginQuitTeardown([&] { done = true; });
    settle(0.45);
    EXPECT_TRUE(done);
    const std::vector<Step> steps = writesAndCancels();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].kind, SimCall::Kind::Cancel);
    EXPECT_TRUE(logged("app").contains(QStringLiteral("Quitting — releasing 1 link(s)")));
}

TEST_F(QuitTest, DisconnectingTheTrainerCancelsItsLinkOnceTheStopIsWritten) {
    connectAndSettle(trainer());
    store->startWorkout(recording::WorkoutMode::Biking);
    store->toggleErgEngaged();
    settle(0.1);
    central->clearJournal();

    store->disconnectDevice(trainer());
    // What the athlete sees is immediate.
    EXPECT_EQ(store->status(), QStringLiteral("Disconnected KICKR CORE 5A1B"));
    EXPECT_FALSE(store->ergAvailable());
    EXPECT_FALSE(store->connectedIDs().contains(trainer()));
    EXPECT_FALSE(store->workoutRunning()) << "nothing is left to drive the ride";
    EXPECT_TRUE(central->isLinked(trainer()));
    std::vector<Step> steps = writesAndCancels();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].value, QByteArray::fromHex("0801"));

    scheduler.runDue();  // the write is confirmed
    steps = writesAndCancels();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].kind, SimCall::Kind::Cancel);
    EXPECT_DOUBLE_EQ(steps[1].at, steps[0].at);
    EXPECT_FALSE(central->world().ergTarget()) << "the trainer was released before its link went";
}

TEST_F(QuitTest, AnUnconfirmedStopHoldsTheCancelForAtMostFourTenthsOfASecond) {
    central->deviceAs<SimTrainer>(trainer())->offerControlPointWithoutResponseOnly();
    connectAndSettle(trainer());
    central->clearJournal();
    store->disconnectDevice(trainer());
    settle(0.35);
    EXPECT_TRUE(central->calls(SimCall::Kind::Cancel).isEmpty());
    settle(0.1);
    ASSERT_EQ(central->calls(SimCall::Kind::Cancel).size(), 1);
    EXPECT_FALSE(central->isLinked(trainer()));
}

TEST_F(QuitTest, ConnectingAgainWithdrawsThePendingCancel) {
    central->deviceAs<SimTrainer>(trainer())->offerControlPointWithoutResponseOnly();
    connectAndSettle(trainer());
    central->clearJournal();
    store->disconnectDevice(trainer());
    settle(0.1);
    store->connectDevice(trainer());
    settle(1.0);
    EXPECT_TRUE(central->calls(SimCall::Kind::Cancel).isEmpty());
    EXPECT_TRUE(central->isLinked(trainer()));
    EXPECT_TRUE(store->connectedIDs().contains(trainer()));
    EXPECT_EQ(store->status(), QStringLiteral("Connected: KICKR CORE 5A1B"));
    EXPECT_TRUE(store->ergAvailable()) << "the control point is adopted again";
    EXPECT_TRUE(remembered().contains(trainer()));
}
