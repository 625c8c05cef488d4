// A ramp test from start to push: the simulated trainer streams its power and holds each ERG target, the rider
// pedals until they cannot any more, and the finished workout goes to a webhook on 127.0.0.1.
#include "SensorStore/store_fixture.hpp"

#include "plan/builtin_plans.hpp"
#include "plan/workout_plan.hpp"
#include "recording/workout_recording.hpp"
#include "support/http_peer.hpp"

namespace {
using simcatalog::trainer;

// One ERG target the trainer was sent: `at` is in seconds since the moment given to targetWrites,
// `watts` is the target decoded from the written bytes.
struct TargetWrite {
    double at;
    int watts;
};

}  // namespace

// Runs the store against the simulated trainer and a local HTTP peer. Each test rides by advancing
// time with settle, then reads the Bluetooth writes from the central's journal and the webhook
// requests from the peer.
class RampTestFlow : public StoreTest {
protected:
    void SetUp() override {
        launchWithTrainer();  // the trainer reports its power once a second by itself
        ASSERT_TRUE(store->ergAvailable());
        // Launching may leave writes of its own in the journal; clearing it lets the tests count
        // from the first write of the workout.
        central->clearJournal();
        qputenv("PEDALWICK_PUSH_ENDPOINT", peer.url().toString().toUtf8());
        qputenv("PEDALWICK_PUSH_TOKEN", "s3cret");
    }
    // Environment variables belong to the whole process, so a configuration left set would reach
    // the tests that run after this one.
    void TearDown() override {
        qunsetenv("PEDALWICK_PUSH_ENDPOINT");
        qunsetenv("PEDALWICK_PUSH_TOKEN");
    }
    // Set Target Power writes (op code 05), in order, with their times since `from`.
    std::vector<TargetWrite> targetWrites(double from) const {
        std::vector<TargetWrite> out;
        for (const SimCall& c : central->calls(SimCall::Kind::Write)) {
            // Other writes, such as the one-byte control request and the two-byte stop, are passed
            // over by length and op code.
            if (c.value.size() == 3 && c.value[0] == 0x05) {
                // The target is a 16-bit little-endian number: bytes 05 B4 00 give 0xB4 | 0 << 8 =
                // 180 W. Without the casts to an unsigned byte, a signed char holding 0xB4 would
                // widen to a negative number and spoil the result.
                const int watts = static_cast<std::uint8_t>(c.value[1]) | (static_cast<std::uint8_t>(c.value[2]) << 8);
                out.push_back({c.at - from, watts});
            }
        }
        return out;
    }
    // Waits for the push on its way to end; answers the status it ended with.
    QString pushAndWait() {
        store->pushPendingWorkout();
        // The status has to change within the push call itself. If it still showed the old text
        // here, the wait below would end at once and return that text as the outcome.
        EXPECT_TRUE(store->pushStatus().startsWith(QStringLiteral("Sending ")));
        // The result of the wait is not checked: if it gives up, the returned status still begins
        // with "Sending " and the caller's comparison fails.
        spinUntil([&] { return !store->pushStatus().startsWith(QStringLiteral("Sending ")); });
        return store->pushStatus();
    }

    HttpPeer peer;
};

// The stages build on each other: the ride yields the estimate, stopping turns the ride into the
// pending push, and the push is refused once before it succeeds. `prompt` is kept from the first
// stage to show that later ones leave the result unchanged.
TEST_F(RampTestFlow, RampTestInErgFromRequestControlToThePushedResult) {
    const std::shared_ptr<plan::WorkoutPlan> ramp = plan::builtin_plans().at(0);
    // Taken just before the start, so that the write times in the journal can be compared with the
    // plan's own times.
    const double start = clock.monotonicSeconds();
    store->startWorkout(ramp);
    EXPECT_EQ(store->snapshot().workoutMode, recording::WorkoutMode::Biking);
    const SimJournal first = central->calls(SimCall::Kind::Write);
    // Exactly one write may be out at this point. The targets come after the trainer has answered
    // the control request, which the short settle below allows for.
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].value, QByteArray::fromHex("00")) << "control is requested before any target";
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Requesting control…"));
    settle(0.1);
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Trainer accepted command"));

    // Warm-up (300 s, 80 to 110 W) and the first ramp steps.
    settle(500.0);
    EXPECT_TRUE(store->ergEngaged());
    // Index 0 is the warm-up, so the steps at 120, 140, 160 and 180 W are 1 to 4 and the ride is
    // now in the fourth of them.
    EXPECT_EQ(store->snapshot().planStepIndex, 4);
    EXPECT_EQ(store->snapshot().planStepName, QStringLiteral("Ramp"));
    const std::vector<TargetWrite> writes = targetWrites(start);
    std::vector<int> warmup;
    std::vector<int> steps;
    // Splits the writes at the end of the warm-up, 300 s in. The spacing check covers the warm-up
    // alone, because a ramp step is a jump to a new target.
    for (std::size_t i = 0; i < writes.size(); ++i) {
        (writes[i].at < 300.0 ? warmup : steps).push_back(writes[i].watts);
        if (i > 0 && writes[i].at < 300.0) {
            EXPECT_GE(writes[i].at - writes[i - 1].at, 5.0) << "a ramp is rewritten at most every 5 s";
        }
    }
    // The climb of 30 W in 300 s is 1 W every 10 s, so a new 5 W value is due about every 50 s:
    // seven writes in all, far fewer than the 5 s spacing would allow.
    EXPECT_EQ(warmup, (std::vector<int>{80, 85, 90, 95, 100, 105, 110})) << "the warm-up climbs in 5 W steps";
    EXPECT_EQ(steps, (std::vector<int>{120, 140, 160, 180}));
    EXPECT_EQ(store->ergTargetWatts(), 180);
    EXPECT_NEAR(store->snapshot().powerWatts, 180.0, 1.0) << "the trainer holds the target";
    EXPECT_FALSE(store->ftpPrompt());

    // The rider gives up: the watch sees 0 W for 2 s and the result is shown at once.
    central->world().setEffort(RiderEffort::Stop, clock.monotonicSeconds());
    // Longer than the 2 s of zero power the watch needs, with room for the trainer's reports,
    // which come once a second.
    settle(4.0);
    ASSERT_TRUE(store->ftpPrompt());
    const recording::FtpEstimate prompt = *store->ftpPrompt();
    EXPECT_EQ(store->snapshot().ftpResult, prompt);
    EXPECT_EQ(prompt.test, plan::FtpTest::Ramp);
    EXPECT_EQ(prompt.window_seconds, 60u);
    // The estimate rests on the best 60 s of power. That cannot exceed the 180 W target by more
    // than a trifle, and it may reach back into the 160 W step, hence the wide range.
    EXPECT_GT(prompt.best_watts, 155.0);
    EXPECT_LT(prompt.best_watts, 181.0);
    EXPECT_TRUE(logged("workout").contains(QStringLiteral("Ramp test over: %1 W FTP").arg(prompt.ftp_watts)));
    EXPECT_TRUE(store->workoutRunning()) << "the workout waits for the athlete to stop it";

    // Cleared again so that the single write expected below is the one the stop causes: op code 08
    // with parameter 01, which is Stop in the fitness machine protocol.
    central->clearJournal();
    store->stopWorkout();
    EXPECT_EQ(central->calls(SimCall::Kind::Write).size(), 1);
    EXPECT_EQ(central->calls(SimCall::Kind::Write)[0].value, QByteArray::fromHex("0801"));
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Workout stopped — ERG released"));
    EXPECT_FALSE(store->ftpPrompt()) << "the stop does not raise the prompt again";
    // Stopping takes the prompt away but not the result, which stays in the snapshot for those who
    // read it later.
    EXPECT_EQ(store->snapshot().ftpResult, prompt);
    EXPECT_TRUE(logged("workout").contains(
        QStringLiteral("FTP test: %1 W from %2 W over 60 s").arg(prompt.ftp_watts).arg(qRound(prompt.best_watts))));
    ASSERT_TRUE(store->pendingPush());
    EXPECT_EQ(store->pushStatus(), QStringLiteral("Ready to push"));

    // The webhook refuses, then takes the same recording.
    peer.script({{500, R"({"message":"disk full"})", {}}, {200, {}, {}}});
    // Read before pushing, since the pending workout is gone once the webhook has accepted it, and
    // the count is needed for the expected status texts.
    const std::size_t samples = store->pendingPush()->payload().samples.size();
    QStringList shown;
    // Connected after "Ready to push" was set, so the list starts with the first "Sending" text
    // and records every change across both attempts.
    QObject::connect(store.get(), &SensorStore::pushStatusChanged, [&] { shown << store->pushStatus(); });
    // The text after the status code comes from the "message" field of the JSON body scripted
    // above.
    EXPECT_EQ(pushAndWait(), QStringLiteral("Webhook refused it (500): disk full"));
    EXPECT_TRUE(loggedAt(logging::LogLevel::Error, "push").contains(QStringLiteral("Push failed: Webhook refused it (500): disk full")));
    ASSERT_TRUE(store->pendingPush()) << "a refusal keeps the workout";
    EXPECT_EQ(pushAndWait(), QStringLiteral("Sent to 127.0.0.1"));
    EXPECT_FALSE(store->pendingPush());
    const QString sending = QStringLiteral("Sending %1 samples…").arg(samples);
    EXPECT_EQ(shown, (QStringList{sending, "Webhook refused it (500): disk full", sending, "Sent to 127.0.0.1"}));

    ASSERT_EQ(peer.requests().size(), 2);
    EXPECT_EQ(peer.requests()[0].body, peer.requests()[1].body) << "the retry sends the same recording";
    EXPECT_EQ(peer.requests()[1].headers.value("authorization"), QByteArrayLiteral("Bearer s3cret"));
    EXPECT_TRUE(peer.requests()[0].body.contains("\"sport_type\":\"VirtualRide\""));
    // The token travels in the request header, but no log record of any level may repeat it.
    for (const auto& r : logs.records()) {
        EXPECT_FALSE(QString::fromStdString(r.message).contains(QStringLiteral("s3cret"))) << r.message;
    }
    store->startWorkout(recording::WorkoutMode::Biking);
    EXPECT_EQ(store->snapshot().ftpResult, prompt) << "the result outlives the workout that measured it";
}

TEST_F(RampTestFlow, WithoutAPushConfigurationTheWorkoutStaysPending) {
    // SetUp has already launched the store with the variable set; removing it now still takes
    // effect, because the configuration is looked up after launch.
    qunsetenv("PEDALWICK_PUSH_ENDPOINT");
    store->startWorkout(recording::WorkoutMode::Biking);
    settle(5.0);
    store->stopWorkout();
    ASSERT_TRUE(store->pendingPush());
    store->pushPendingWorkout();
    EXPECT_EQ(store->pushStatus(), QStringLiteral("No push config — write ~/.config/pedalwick/push.json"));
    EXPECT_TRUE(store->pendingPush());
    // Discarding drops the workout and also clears the status text, which would otherwise keep
    // reporting the missing configuration.
    store->discardPendingPush();
    EXPECT_FALSE(store->pendingPush());
    EXPECT_TRUE(store->pushStatus().isEmpty());
    // The condition never holds, so this simply runs the event loop for the full 100 ms, giving a
    // stray request time to arrive before the check that there is none.
    spinUntil([] { return false; }, 100);
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(RampTestFlow, ALateAnswerLeavesANewerPendingWorkoutAloneAndASecondPushInFlightIsIgnored) {
    store->startWorkout(recording::WorkoutMode::Biking);
    settle(5.0);
    store->stopWorkout();
    // A copy of the id, as the pending workout it comes from is replaced when the second ride
    // stops.
    const std::string first = store->pendingPush()->workout_id();
    store->pushPendingWorkout();
    store->pushPendingWorkout();  // on its way already
    // A newer ride finishes before the webhook's answer is in.
    store->startWorkout(recording::WorkoutMode::Biking);
    settle(5.0);
    store->stopWorkout();
    ASSERT_TRUE(spinUntil([&] { return peer.requests().size() == 1; }));
    // Time for the answer to come back and for a wrongly sent second request to show up; checking
    // right after the first request would miss both.
    spinUntil([] { return false; }, 200);
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_TRUE(peer.requests()[0].body.contains(QByteArray::fromStdString(first)));
    ASSERT_TRUE(store->pendingPush());
    EXPECT_NE(store->pendingPush()->workout_id(), first);
    // Had the late answer been applied to the current workout, the status would read "Sent to" and
    // the newer ride would be lost unsent.
    EXPECT_EQ(store->pushStatus(), QStringLiteral("Ready to push"));
}
