// The pending workout's push to a webhook on 127.0.0.1, its status line and its log lines.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include "Workout/PendingPush.hpp"
#include "support/http_peer.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"
#include "support/ride_recording.hpp"

namespace {

// Drives a PendingPush through getting a ride ready, pushing, discarding and clearing, against an
// HTTP peer in the same process, and checks status texts, received requests and log records. The
// fixture builds the object from two callbacks: one hands out the configuration, the other makes a
// client over the shared network session. An answer arrives later than push() returns, so a test
// waits until sending() is false before it reads the result. A peer with no script answers with
// success; other answers are scripted before the push that will meet them.
PendingPush::Recording ride(int seconds, const std::string& id) { return rideRecording(seconds, id); }

class PendingPushTest : public ::testing::Test {
protected:
    // The first callback reads config when it is called, so a test can reset it after construction
    // and the next push sees the change.
    PendingPushTest()
        : pending([this] { return config; }, [this](const PushConfig& c) { return WorkoutPushClient(c, session); }) {}

    // Statuses in the order they were shown.
    void watchStatus() {
        // The status is read inside the slot, so the list holds the text as it stood at each
        // signal; call this before the first change of interest.
        QObject::connect(&pending, &PendingPush::statusChanged, &pending, [this] { statuses << pending.status(); });
    }
    static std::string workoutIdOf(const PeerRequest& request) {
        const QByteArray key = "\"workout_id\":\"";
        // The key is 14 characters long. In a body that starts {"workout_id":"long" it is found at
        // 1, so the id begins at 15 and ends before the quote at 19. The key must be present,
        // written without a space after the colon.
        const qsizetype at = request.body.indexOf(key) + key.size();
        return request.body.mid(at, request.body.indexOf('"', at) - at).toStdString();
    }

    HttpPeer peer;
    QNetworkAccessManager session;
    std::optional<PushConfig> config = PushConfig{peer.url(), QStringLiteral("s3cret")};
    // Declared after config and session, so it is built after them and destroyed before them; its
    // callbacks use both.
    PendingPush pending;
    QStringList statuses;
    testing_support::LogCapture capture;
};

TEST_F(PendingPushTest, WithoutAConfigurationNothingIsSentAndTheWorkoutStays) {
    config.reset();
    pending.setReady(ride(60, "a"));
    pending.push();
    EXPECT_EQ(pending.status(), QStringLiteral("No push config — write ~/.config/pedalwick/push.json"));
    EXPECT_TRUE(pending.pending());
    // A condition that never holds makes this a plain wait of 100 ms, time in which an unwanted
    // request would reach the peer.
    spinUntil([] { return false; }, 100);
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{"Ready to push", "No push config — write ~/.config/pedalwick/push.json"}));
}

TEST_F(PendingPushTest, ALongRideSendsTheThinnedPayloadAndIsForgottenOnSuccess) {
    watchStatus();
    pending.setReady(ride(7200, "long"));
    pending.push();
    ASSERT_TRUE(spinUntil([&] { return !pending.sending(); }));
    // The number in the sending text is counted after thinning: a ride of 7200 seconds goes out as
    // 1030 samples.
    EXPECT_EQ(statuses, (QStringList{"Ready to push", "Sending 1030 samples…", "Sent to 127.0.0.1"}));
    EXPECT_FALSE(pending.pending());
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(workoutIdOf(peer.requests()[0]), "long");
}

// The recording is released (its journal removed) only when the push succeeds.
TEST_F(PendingPushTest, ARefusalKeepsTheWorkoutAndPushingAgainRetriesIt) {
    QStringList released;
    pending.onReleased([&](const PendingPush::Recording& r) { released << QString::fromStdString(r->workout_id()); });
    // The answers are used in order: 500 meets the first push, 200 the retry.
    peer.script({{500, R"({"message":"disk full"})", {}}, {200, {}, {}}});
    pending.setReady(ride(30, "retry"));
    pending.push();
    ASSERT_TRUE(spinUntil([&] { return !pending.sending(); }));
    EXPECT_EQ(pending.status(), QStringLiteral("Webhook refused it (500): disk full"));
    EXPECT_TRUE(pending.pending());
    EXPECT_TRUE(released.isEmpty());
    std::vector<std::string> errors;
    for (const auto& r : capture.records()) {
        if (r.level == logging::LogLevel::Error) errors.push_back(r.target + ": " + r.message);
        // The token is looked for in records of every level, not just in the errors gathered
        // above.
        EXPECT_EQ(r.message.find("s3cret"), std::string::npos);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"push: Push failed: Webhook refused it (500): disk full"}));

    pending.push();
    ASSERT_TRUE(spinUntil([&] { return !pending.sending(); }));
    EXPECT_EQ(pending.status(), QStringLiteral("Sent to 127.0.0.1"));
    EXPECT_EQ(released, QStringList{QStringLiteral("retry")});
    ASSERT_EQ(peer.requests().size(), 2);
    EXPECT_EQ(workoutIdOf(peer.requests()[0]), "retry");
    EXPECT_EQ(workoutIdOf(peer.requests()[1]), "retry");
}

TEST_F(PendingPushTest, ASecondPushWhileOneIsOnItsWayIsIgnored) {
    pending.setReady(ride(30, "once"));
    pending.push();
    // No events are processed between the two calls, so the first push is still waiting for its
    // answer here.
    pending.push();
    ASSERT_TRUE(spinUntil([&] { return !pending.sending(); }));
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(peer.requests().size(), 1);
}

TEST_F(PendingPushTest, AnAnswerAboutAnOlderWorkoutLeavesTheNewerOneAlone) {
    // A success must not forget the newer workout, and a refusal must not overwrite its status, so
    // both are tried.
    for (const int status : {200, 500}) {
        SCOPED_TRACE(status);
        peer.script({{status, {}, {}}});
        pending.setReady(ride(30, "older"));
        pending.push();
        const PendingPush::Recording newer = ride(40, "newer");
        // The older workout is replaced while its answer is still out; nothing runs the event loop
        // before the wait below.
        pending.clearForStart();
        pending.setReady(newer);
        ASSERT_TRUE(spinUntil([&] { return !pending.sending(); }));
        EXPECT_EQ(pending.pending(), newer);
        EXPECT_EQ(pending.status(), QStringLiteral("Ready to push"));
    }
}

TEST_F(PendingPushTest, AnAnswerAfterADiscardStillShowsItsResult) {
    pending.setReady(ride(30, "gone"));
    pending.push();
    pending.discard();
    // Discarding clears the status at once but does not call the request back, so its answer sets
    // the status again later.
    EXPECT_EQ(pending.status(), QString());
    ASSERT_TRUE(spinUntil([&] { return !pending.sending(); }));
    EXPECT_EQ(pending.status(), QStringLiteral("Sent to 127.0.0.1"));
    EXPECT_FALSE(pending.pending());
}

TEST_F(PendingPushTest, DiscardForgetsTheWorkoutWithoutALogLine) {
    pending.setReady(ride(30, "trash"));
    // Getting ready writes a log line of its own; clearing it leaves only what the discard might
    // log.
    capture.clear();
    pending.discard();
    EXPECT_FALSE(pending.pending());
    EXPECT_EQ(pending.status(), QString());
    EXPECT_TRUE(capture.records().empty());
}

}  // namespace
