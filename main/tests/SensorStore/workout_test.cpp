// The workout session on the simulated radio and virtual time: start, the 0.5 s tick, engine time, one sample
// a second, the stop into the pending push, and following a plan.
#include <QRegularExpression>
#include <functional>
#include <numeric>
#include <random>

#include "store_fixture.hpp"

#include "plan/builtin_plans.hpp"
#include "plan/workout_plan.hpp"
#include "recording/workout_recording.hpp"

namespace {
using simcatalog::heartStrap;
using simcatalog::powerMeter;
using simcatalog::trainer;
using namespace simpackets;

QByteArray power(std::int16_t watts) { return cyclingPower({watts, std::nullopt}); }
QByteArray heart(std::uint16_t bpm) { return heartRate({bpm, false, std::nullopt, std::nullopt}); }
QByteArray bikePower(std::int16_t watts) {
    IndoorBikeFields f;
    f.speedKmh = 30.0;
    f.watts = watts;
    return indoorBikeData(f);
}

// The seconds of the recorded samples, in order.
std::vector<std::int64_t> secondsOf(const std::vector<recording::WorkoutSample>& samples) {
    std::vector<std::int64_t> out;
    for (const auto& s : samples) out.push_back(s.t);
    return out;
}

std::shared_ptr<plan::WorkoutPlan> planFrom(const char* json) {
    auto plan = plan::WorkoutPlan::parse(json, std::nullopt);
    EXPECT_TRUE(plan.ok());
    return std::move(plan).value();
}

// Two held 10 s steps.
const char* kTwoSteps =
    R"({"version":1,"name":"Two steps","sport":"bike","steps":[{"seconds":10,"watts":150},{"seconds":10,"watts":200}]})";
const char* kRunPlan = R"({"version":1,"name":"Jog","sport":"run","steps":[{"seconds":60,"pace":"6:00"}]})";

}  // namespace

class WorkoutTest : public StoreTest {
protected:
    void SetUp() override {
        launch();
        settle();
        connectAndSettle(powerMeter());
    }
    // The power meter reports `watts` once a second for `seconds`.
    void ride(std::int16_t watts, int seconds) {
        for (int i = 0; i < seconds; ++i) {
            sendPacket(powerMeter(), 0x1818, 0x2A63, power(watts));
            settle(1.0);
        }
    }
    // Only the strap reports, once a second for `seconds`: telemetry stays fresh.
    void strapOnly(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            sendPacket(heartStrap(), 0x180D, 0x2A37, heart(130));
            settle(1.0);
        }
    }
    // Ticks that reach the store late: tick k (from 1) runs `lateBy(k)` seconds after it falls due; the power
    // meter reports before each. Answers the recorded seconds once the workout is stopped.
    std::vector<std::int64_t> recordLateTicks(int ticks, const std::function<double(int)>& lateBy) {
        store->startWorkout(recording::WorkoutMode::Biking);
        const double start = clock.monotonicSeconds();
        for (int tick = 1; tick <= ticks; ++tick) {
            sendPacket(powerMeter(), 0x1818, 0x2A63, power(200));
            const double due = start + 0.5 * tick;
            settle(due - 0.001 - clock.monotonicSeconds());
            clock.advance(0.001 + lateBy(tick));
            scheduler.runDue();
        }
        store->stopWorkout();
        EXPECT_TRUE(store->pendingPush());
        return store->pendingPush() ? secondsOf(store->pendingPush()->payload_with_limit(100000).samples)
                                    : std::vector<std::int64_t>{};
    }
};

TEST_F(WorkoutTest, ARideCountsEngineTimeWhilePoweredAndRecordsOneSampleASecond) {
    store->startWorkout(recording::WorkoutMode::Biking);
    EXPECT_TRUE(store->workoutRunning());
    EXPECT_TRUE(keptAwake);
    EXPECT_EQ(store->snapshot().workoutStartedAt, clock.wallNow());
    const QStringList started = logged("workout");
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Started ride \\([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\)$"))
                    .match(started[0]).hasMatch())
        << started[0].toStdString();

    ride(200, 10);
    EXPECT_DOUBLE_EQ(store->snapshot().workoutEngineElapsed, 10.0);
    EXPECT_TRUE(store->snapshot().engineRunning);
    ride(0, 4);  // coasting: the clock goes on, the engine time does not
    EXPECT_DOUBLE_EQ(store->snapshot().workoutElapsed, 14.0);
    EXPECT_DOUBLE_EQ(store->snapshot().workoutEngineElapsed, 10.0);
    EXPECT_FALSE(store->snapshot().engineRunning);

    store->stopWorkout();
    EXPECT_FALSE(store->workoutRunning());
    EXPECT_FALSE(keptAwake);
    EXPECT_FALSE(store->snapshot().workoutStartedAt);
    EXPECT_EQ(store->snapshot().workoutMode, recording::WorkoutMode::Biking) << "the last workout's mode stays";
    EXPECT_DOUBLE_EQ(store->snapshot().workoutEngineElapsed, 10.0);
    EXPECT_EQ(logged("workout").last(), QStringLiteral("Stopped: 00:14 elapsed, 00:10 working"));
    ASSERT_TRUE(store->pendingPush());
    EXPECT_EQ(store->pushStatus(), QStringLiteral("Ready to push"));
    EXPECT_EQ(store->pendingWorkoutId(), QString::fromStdString(store->pendingPush()->workout_id()));
    EXPECT_TRUE(started[0].contains(*store->pendingWorkoutId())) << "the log, the recording and the id agree";
    const auto samples = store->pendingPush()->payload().samples;
    ASSERT_EQ(samples.size(), 14u) << "one sample a second, on every second tick";
    EXPECT_EQ(samples.front().power_watts, 200);
    EXPECT_EQ(samples.back().power_watts, 0);
    EXPECT_EQ(usage, (QStringList{"started", "ended plan=false chime=false 14 s"}));

    settle(5.0);
    EXPECT_DOUBLE_EQ(store->snapshot().workoutElapsed, 14.0) << "the tick stopped with the workout";
}

// The timer's ticks reach the store a little late, each by its own few milliseconds (the tick is a queued
// task behind whatever the main thread is doing): a second's sample must not be lost to that.
TEST_F(WorkoutTest, TicksRunningLateByVaryingMillisecondsStillRecordOneSampleASecond) {
    store->startWorkout(recording::WorkoutMode::Biking);
    const double start = clock.monotonicSeconds();
    const double lateBy[] = {0.004, 0.001, 0.003, 0.002};
    for (int tick = 1; tick <= 40; ++tick) {
        sendPacket(powerMeter(), 0x1818, 0x2A63, power(200));
        const double due = start + 0.5 * tick;
        settle(due - 0.01 - clock.monotonicSeconds());
        clock.advance(0.01 + lateBy[tick % 4]);
        scheduler.runDue();
    }
    EXPECT_NEAR(store->snapshot().workoutElapsed, 20.004, 1e-6);
    store->stopWorkout();
    ASSERT_TRUE(store->pendingPush());
    EXPECT_EQ(store->pendingPush()->payload().samples.size(), 20u);
}

// A tick records when its elapsed time, rounded to the second, is past the last recorded second: one late tick
// neither repeats a second nor skips the next, and neither does any lateness below half a tick.
TEST_F(WorkoutTest, LateTicksRecordEverySecondOnceInOrder) {
    std::vector<std::int64_t> everySecond(10);
    std::iota(everySecond.begin(), everySecond.end(), 1);
    EXPECT_EQ(recordLateTicks(20, [](int tick) { return tick == 2 ? 0.27 : 0.0; }), everySecond) << "one tick 0.27 s late";

    std::mt19937 random(20);
    std::uniform_real_distribution<double> jitter(0.0, 0.499);
    std::vector<std::int64_t> sixtySeconds(60);
    std::iota(sixtySeconds.begin(), sixtySeconds.end(), 1);
    EXPECT_EQ(recordLateTicks(120, [&](int) { return jitter(random); }), sixtySeconds) << "random lateness";
}

// A power meter that goes quiet while the strap keeps the telemetry fresh: its power expires to 0 at the
// readout refresh after 3 s, the engine stops and the samples say 0 W; the panel stays.
TEST_F(WorkoutTest, AQuietPowerMeterExpiresToZeroAndStopsTheEngine) {
    connectAndSettle(heartStrap());
    store->startWorkout(recording::WorkoutMode::Biking);
    for (int i = 0; i < 5; ++i) {
        sendPacket(heartStrap(), 0x180D, 0x2A37, heart(130));
        sendPacket(powerMeter(), 0x1818, 0x2A63, power(220));
        settle(1.0);
    }
    EXPECT_DOUBLE_EQ(store->snapshot().workoutEngineElapsed, 5.0);
    settle(2.0);
    EXPECT_DOUBLE_EQ(store->snapshot().powerWatts, 220.0) << "3.0 s old still counts";
    strapOnly(6);
    EXPECT_DOUBLE_EQ(store->snapshot().powerWatts, 0.0);
    EXPECT_TRUE(store->snapshot().hasPower) << "the flag stays until the link is lost";
    EXPECT_FALSE(store->snapshot().engineRunning);
    EXPECT_DOUBLE_EQ(store->snapshot().workoutEngineElapsed, 7.0) << "the engine stopped when the power expired";
    store->stopWorkout();
    const auto samples = store->pendingPush()->payload().samples;
    ASSERT_GE(samples.size(), 12u);
    EXPECT_EQ(samples.back().power_watts, 0.0);
    EXPECT_FALSE(samples.back().engine);
}

// A meter that drops out is not the rider giving up: the ramp test goes on.
TEST_F(WorkoutTest, AQuietPowerMeterDoesNotEndARampTest) {
    connectAndSettle(heartStrap());
    store->startWorkout(plan::builtin_plans().front());
    ride(130, 310);  // past the warm-up, into the ramp
    ASSERT_EQ(store->snapshot().planStepIndex, 1);
    strapOnly(10);
    EXPECT_DOUBLE_EQ(store->snapshot().powerWatts, 0.0);
    EXPECT_FALSE(store->ftpPrompt()) << "no end of the test";
    EXPECT_FALSE(store->snapshot().ftpResult);
    ride(0, 3);  // the rider stops pedalling: that ends it
    EXPECT_TRUE(store->ftpPrompt());
}

// After the rider disconnects the trainer, what it still sends (while its link waits for the ERG Stop) never
// reaches the snapshot: the strap's samples record no power.
TEST_F(WorkoutTest, ADisconnectedTrainersPowerNeverReachesTheSnapshot) {
    connectAndSettle(trainer());
    connectAndSettle(heartStrap());
    store->disconnectDevice(powerMeter());
    store->startWorkout(recording::WorkoutMode::Biking);
    for (int i = 0; i < 3; ++i) {
        sendPacket(trainer(), 0x1826, 0x2AD2, bikePower(250));
        sendPacket(heartStrap(), 0x180D, 0x2A37, heart(140));
        settle(1.0);
    }
    ASSERT_DOUBLE_EQ(store->snapshot().powerWatts, 250.0);
    // One notification already on its way when the rider disconnects, one inside the Stop's wait.
    central->send(trainer(), {BleUuid::fromShort(0x1826), BleUuid::fromShort(0x2AD2), bikePower(250)});
    store->disconnectDevice(trainer());
    scheduler.runDue();
    sendPacket(trainer(), 0x1826, 0x2AD2, bikePower(260));
    EXPECT_FALSE(store->snapshot().hasPower);
    EXPECT_DOUBLE_EQ(store->snapshot().powerWatts, 0.0);
    strapOnly(4);
    EXPECT_FALSE(store->snapshot().hasPower);
    store->stopWorkout();
    EXPECT_EQ(store->pendingPush()->payload().samples.back().power_watts, 0.0);
}

// A plan's name comes from a file the athlete picked up somewhere: in the session log it stays on its line.
TEST_F(WorkoutTest, APlanNameStartsNoLogLineOfItsOwn) {
    store->startWorkout(planFrom(
        R"({"version":1,"name":"Hills\n2026-12-16T07:00:00.000Z INFO [app] quit","sport":"bike","steps":[{"seconds":10,"watts":150}]})"));
    store->endPlan();
    EXPECT_EQ(logged("workout").filter(QStringLiteral("plan \"")),
              (QStringList{"Following plan \"Hills 2026-12-16T07:00:00.000Z INFO [app] quit\"",
                           "Left plan \"Hills 2026-12-16T07:00:00.000Z INFO [app] quit\""}));
}

TEST_F(WorkoutTest, StaleTelemetryStopsTheEngineEvenWithPowerShowing) {
    store->startWorkout(recording::WorkoutMode::Biking);
    sendPacket(powerMeter(), 0x1818, 0x2A63, power(180));
    settle(3.0);
    EXPECT_TRUE(store->snapshot().engineRunning) << "3.0 s old still counts";
    settle(0.5);
    EXPECT_FALSE(store->snapshot().engineRunning);
    EXPECT_TRUE(store->snapshot().hasPower);
    EXPECT_DOUBLE_EQ(store->snapshot().workoutEngineElapsed, 3.0);
}

TEST_F(WorkoutTest, AWorkoutThatRecordedNothingLeavesNothingPending) {
    store->stopWorkout();  // none runs: nothing visible happens
    EXPECT_TRUE(logged("workout").isEmpty());
    store->startWorkout(recording::WorkoutMode::MockSwim);
    store->stopWorkout();
    EXPECT_FALSE(store->pendingPush());
    EXPECT_TRUE(store->pushStatus().isEmpty());
    EXPECT_EQ(usage, QStringList{"started"});
}

TEST_F(WorkoutTest, ANewStartDropsThePendingPushAndTheRunningRecording) {
    store->startWorkout(recording::WorkoutMode::Biking);
    ride(150, 3);
    store->stopWorkout();
    ASSERT_TRUE(store->pendingPush());
    store->startWorkout(recording::WorkoutMode::Biking);
    EXPECT_FALSE(store->pendingPush());
    EXPECT_TRUE(store->pushStatus().isEmpty());
    ride(150, 3);
    store->startWorkout(recording::WorkoutMode::Running);  // replaces the running ride
    EXPECT_FALSE(store->pendingPush());
    EXPECT_DOUBLE_EQ(store->snapshot().workoutElapsed, 0.0);
}

TEST_F(WorkoutTest, APlanIsFollowedWithItsReadoutAndAChimeAtEachNewStepAndAtTheEnd) {
    store->startWorkout(planFrom(kTwoSteps));
    EXPECT_EQ(store->snapshot().workoutMode, recording::WorkoutMode::Biking) << "a bike plan starts a ride";
    EXPECT_TRUE(store->followingPlan());
    EXPECT_EQ(store->snapshot().planSteps.size(), 2u);
    EXPECT_TRUE(logged("workout").contains(QStringLiteral("Following plan \"Two steps\"")));
    ride(120, 4);
    const SensorSnapshot& s = store->snapshot();
    EXPECT_TRUE(s.planActive);
    EXPECT_EQ(s.planName, QStringLiteral("Two steps"));
    EXPECT_EQ(s.planStepIndex, 0);
    EXPECT_EQ(s.planStepCount, 2);
    EXPECT_DOUBLE_EQ(s.planTarget, 150.0);
    EXPECT_EQ(s.planNextTarget, 200.0);
    EXPECT_DOUBLE_EQ(s.planRemaining, 6.0);
    EXPECT_EQ(chimes, 0) << "the first tick records its step without a chime";
    ride(120, 8);
    EXPECT_EQ(store->snapshot().planStepIndex, 1);
    EXPECT_EQ(chimes, 1);
    ride(120, 10);
    EXPECT_TRUE(store->snapshot().planFinished);
    EXPECT_EQ(chimes, 2) << "the end of the plan chimes once more";
    ride(120, 3);
    EXPECT_EQ(chimes, 2);

    store->startWorkout(planFrom(kRunPlan));
    EXPECT_EQ(store->snapshot().planName, QStringLiteral("Two steps")) << "a run plan does not fit a ride";
    store->endPlan();
    EXPECT_FALSE(store->followingPlan());
    EXPECT_FALSE(store->snapshot().planActive);
    EXPECT_TRUE(store->snapshot().planSteps.empty());
    EXPECT_TRUE(store->workoutRunning()) << "the workout goes on";
    EXPECT_EQ(logged("workout").last(), QStringLiteral("Left plan \"Two steps\""));
    store->stopWorkout();
    EXPECT_EQ(usage.last(), QStringLiteral("ended plan=true chime=true 25 s"));
}

TEST_F(WorkoutTest, WithTheChimeOffNothingSoundsButTheStepsStillCount) {
    store->setStepSound(false);
    store->startWorkout(planFrom(kTwoSteps));
    ride(120, 22);
    EXPECT_TRUE(store->snapshot().planFinished);
    EXPECT_EQ(chimes, 0);
    store->setStepSound(true);
    ride(120, 2);
    EXPECT_EQ(chimes, 0) << "the end was already recorded";
}

TEST_F(WorkoutTest, APlanFitsOnlyItsOwnSport) {
    const auto bike = planFrom(kTwoSteps);
    const auto run = planFrom(kRunPlan);
    EXPECT_TRUE(store->fits(*bike) && store->fits(*run)) << "any plan fits when no workout runs";
    store->startWorkout(run);
    EXPECT_EQ(store->snapshot().workoutMode, recording::WorkoutMode::Running);
    EXPECT_FALSE(store->fits(*bike));
    store->startWorkout(recording::WorkoutMode::MockSwim);
    EXPECT_FALSE(store->fits(*bike) || store->fits(*run)) << "a mock swim fits no plan";
}
