// Letting go of the trainer: the quit teardown (Stop, 0.4 s, every link cancelled, remembered devices kept) and
// a disconnect of the trainer, whose link is cancelled only after its ERG Stop went out.
#include "store_fixture.hpp"

#include "Simulation/SimTrainer.hpp"
#include "plan/workout_plan.hpp"

namespace {
using simcatalog::heartStrap;
using simcatalog::trainer;

QByteArray pedalling() {
    simpackets::IndoorBikeFields f;
    f.speedKmh = 30.0;
    f.cadenceRpm = 90.0;
    f.watts = 200;
    return simpackets::indoorBikeData(f);
}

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

// Between the quit's Stop and the end of the links the workout still ticks: neither virtual gearing taking over
// from the released ERG nor the plan's next step may put the trainer back under load.
TEST_F(QuitTest, NothingReachesTheTrainerAfterTheQuitsStop) {
    struct Case {
        const char* name;
        bool plan;
    };
    for (const Case& c : {Case{"manual ERG", false}, Case{"an ERG plan at a step change", true}}) {
        SCOPED_TRACE(c.name);
        launch();
        settle();
        connectAndSettle(trainer());
        if (c.plan) {
            auto plan = plan::WorkoutPlan::parse(
                R"({"version":1,"name":"Steps","sport":"bike","steps":[{"seconds":3,"watts":150},{"seconds":60,"watts":250}]})",
                std::nullopt);
            ASSERT_TRUE(plan.ok());
            store->startWorkout(std::move(plan).value());
        } else {
            store->startWorkout(recording::WorkoutMode::Biking);
            store->toggleErgEngaged();
        }
        // The rider pedals, so the plan's engine time moves towards its next step.
        for (int i = 0; i < 5; ++i) {
            sendPacket(trainer(), 0x1826, 0x2AD2, pedalling());
            settle(0.5);
        }
        settle(0.3);  // the workout's next tick falls inside the pause before the links go
        ASSERT_TRUE(store->workoutRunning());
        ASSERT_TRUE(central->world().ergTarget());
        ASSERT_EQ(store->snapshot().planStepIndex, 0);
        central->clearJournal();

        bool done = false;
        store->beginQuitTeardown([&] { done = true; });
        sendPacket(trainer(), 0x1826, 0x2AD2, pedalling());
        settle(0.5);
        ASSERT_TRUE(done);
        if (c.plan) {
            ASSERT_EQ(store->snapshot().planStepIndex, 1) << "the step changed during the pause";
        }

        QStringList written;
        for (const SimCall& call : central->calls(SimCall::Kind::Write)) written << QString::fromLatin1(call.value.toHex());
        EXPECT_EQ(written, QStringList{"0801"}) << "the Stop is the last word to the trainer";
        EXPECT_FALSE(central->world().ergTarget());
    }
}

// A request still waiting for the trainer's answer when the quit begins: the Stop goes out after it, ahead of the
// queued target, and the links go 0.4 s after the Stop, not after the quit began.
TEST_F(QuitTest, TheQuitsStopWaitsForTheAnswerInFlightAndThePauseCountsFromIt) {
    central->deviceAs<SimTrainer>(trainer())->setStrict(true, 0.3);
    connectAndSettle(trainer());
    store->startWorkout(recording::WorkoutMode::Biking);
    central->clearJournal();
    const double began = clock.monotonicSeconds();
    store->toggleErgEngaged();  // Request Control in flight, the target queued behind it
    bool done = false;
    store->beginQuitTeardown([&] { done = true; });
    settle(0.6);
    EXPECT_FALSE(done);
    settle(0.2);
    ASSERT_TRUE(done);
    const std::vector<Step> steps = writesAndCancels();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].value, QByteArray::fromHex("00"));
    EXPECT_EQ(steps[1].value, QByteArray::fromHex("0801"));
    EXPECT_DOUBLE_EQ(steps[1].at, began + 0.3);
    EXPECT_EQ(steps[2].kind, SimCall::Kind::Cancel);
    EXPECT_DOUBLE_EQ(steps[2].at, began + 0.7);
}
