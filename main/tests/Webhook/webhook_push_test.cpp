// The webhook client against a real HTTP server on 127.0.0.1: what it posts, how it reads answers, which
// redirects it follows, and that the token never reaches a text the user or the log sees.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <optional>

#include "Results/WorkoutPushClient.hpp"
#include "support/http_peer.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"

namespace {

// Sends one small fixed payload through WorkoutPushClient to a local HTTP peer and compares the
// outcome with what the peer received. The fixture's push() turns the asynchronous send into a
// plain call by waiting for the callback, and text() folds success and failure into one string to
// compare. The peer plays back scripted answers in order and keeps the requests it got, which add
// up over a test. Each push makes its own client, while the network session is shared by the
// pushes of a test.
recording::WorkoutPushPayload samplePayload() {
    recording::WorkoutPushPayload payload;
    payload.workout_id = "0b8a7d0e-test";
    payload.source = "pedalwick";
    payload.name = "Indoor Ride";
    payload.sport_type = "VirtualRide";
    payload.elapsed_time = payload.moving_time = 2;
    payload.samples = {{0, 0, 180, 0, 85, 0, true}, {1, 0, 190, 0, 86, 0, true}};
    return payload;
}

// Empty until the callback has run, which is the condition push() waits for.
struct Push {
    std::optional<WorkoutPushClient::Outcome> outcome;
};

class WebhookPush : public ::testing::Test {
protected:
    WorkoutPushClient::Outcome push(const PushConfig& config) {
        Push result;
        QObject context;
        // The client is a temporary, gone before the answer arrives; the answer still comes,
        // because the context and the session outlive the wait.
        WorkoutPushClient(config, session).send(samplePayload(), &context,
                                                [&](WorkoutPushClient::Outcome o) { result.outcome = std::move(o); });
        EXPECT_TRUE(spinUntil([&] { return result.outcome.has_value(); }));
        // After a timeout there is no outcome to take, so an error is returned instead: the failed
        // wait is already recorded, and the caller's own checks can still run.
        return result.outcome.value_or(WorkoutPushClient::Outcome(Err{WorkoutPushError{WorkoutPushError::NotConfigured{}}}));
    }
    // A successful outcome carries its text directly; a failed one has to be asked for its
    // description.
    static QString text(const WorkoutPushClient::Outcome& outcome) {
        return outcome ? *outcome : outcome.error().description();
    }

    QNetworkAccessManager session;
    HttpPeer peer;
};

TEST_F(WebhookPush, PostsThePayloadJsonWithTheBearerToken) {
    const auto outcome = push({peer.url(), QStringLiteral("s3cret")});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, QStringLiteral("Sent to 127.0.0.1"));
    ASSERT_EQ(peer.requests().size(), 1);
    const PeerRequest& request = peer.requests().front();
    EXPECT_EQ(request.method, "POST");
    // The peer's url() without an argument points at /hook.
    EXPECT_EQ(request.path, "/hook");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.headers.value("authorization"), "Bearer s3cret");
    // The payload is built afresh with the same values, so the body must match its JSON byte for
    // byte.
    EXPECT_EQ(request.body.toStdString(), recording::workout_payload_json(samplePayload()));
}

TEST_F(WebhookPush, AnEmptyTokenSendsNoAuthorization) {
    ASSERT_TRUE(push({peer.url(), QString()}));
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_FALSE(peer.requests().front().headers.contains("authorization"));
}

TEST_F(WebhookPush, AnswersBecomeSuccessOrRefusalTexts) {
    // The statuses sit on the edges of success: 299 still counts, 300 is refused. A refusal quotes
    // the message only when the body is a JSON object whose "message" is a string, so HTML, the
    // number 42, an array and an object with another key all end as "no message".
    const struct {
        int status;
        QByteArray body;
        QString text;
    } cases[] = {
        {200, "", "Sent to 127.0.0.1"},
        {204, "", "Sent to 127.0.0.1"},
        {299, "", "Sent to 127.0.0.1"},
        {201, R"({"message":"it broke"})", "Sent to 127.0.0.1"},  // a 2xx body is never read
        {300, "", "Webhook refused it (300): no message"},
        {401, R"({"message":"bad token"})", "Webhook refused it (401): bad token"},
        {500, "<html><body>Oops</body></html>", "Webhook refused it (500): no message"},
        {422, R"({"message":42})", "Webhook refused it (422): no message"},
        {400, R"(["message"])", "Webhook refused it (400): no message"},
        {403, R"({"error":"x"})", "Webhook refused it (403): no message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        peer.script({{c.status, c.body, {}}});
        EXPECT_EQ(text(push({peer.url(), QStringLiteral("tok")})), c.text);
    }
}

TEST_F(WebhookPush, FollowsOnlySameOriginRedirectsThatKeepThePost) {
    HttpPeer elsewhere;
    // By the HTTP standard 307 and 308 keep the method and body, while 301, 302 and 303 may turn a
    // POST into a GET, so those count as refusals. The last case has a status that would be
    // followed, but leads to another port and so to another origin.
    const struct {
        int status;
        QByteArray location;
        QString text;
        int requests;  // at this peer
    } cases[] = {
        {307, "/moved", "Sent to 127.0.0.1", 2},
        {308, peer.url(QStringLiteral("/moved")).toEncoded(), "Sent to 127.0.0.1", 2},
        {301, "/moved", "Webhook refused it (301): no message", 1},
        {302, "/moved", "Webhook refused it (302): no message", 1},
        {303, "/moved", "Webhook refused it (303): no message", 1},
        {307, elsewhere.url(QStringLiteral("/steal")).toEncoded(), "Webhook refused it (307): no message", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Requests from earlier cases stay in the list, so each case counts by the difference.
        const qsizetype before = peer.requests().size();
        // The 200 is queued in each case, so a client that wrongly followed a redirect within this
        // peer would report success and be caught by the text.
        peer.script({{c.status, {}, {{"Location", c.location}}}, {200, {}, {}}});
        EXPECT_EQ(text(push({peer.url(), QStringLiteral("tok")})), c.text);
        ASSERT_EQ(peer.requests().size() - before, c.requests);
        if (c.requests == 2) {
            const PeerRequest& followed = peer.requests().back();
            EXPECT_EQ(followed.method, "POST");
            EXPECT_EQ(followed.path, "/moved");
            // The followed request must carry the token and the whole body again, not just reach
            // the new path.
            EXPECT_EQ(followed.headers.value("authorization"), "Bearer tok");
            EXPECT_EQ(followed.body.toStdString(), recording::workout_payload_json(samplePayload()));
        }
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(WebhookPush, ARedirectLoopEndsAsARefusal) {
    QList<PeerAnswer> loop;
    // The loop runs to maxRedirects inclusive: one answer for the first request and one for each
    // redirect followed. The 307 that meets the last request is no longer followed and becomes the
    // refusal.
    for (int i = 0; i <= WorkoutPushClient::maxRedirects; ++i) loop.append({307, {}, {{"Location", "/hook"}}});
    peer.script(loop);
    EXPECT_EQ(text(push({peer.url(), QString()})), QStringLiteral("Webhook refused it (307): no message"));
    EXPECT_EQ(peer.requests().size(), WorkoutPushClient::maxRedirects + 1);
}

TEST_F(WebhookPush, ANetworkFailureIsTheTransportsOwnError) {
    QUrl closed = peer.url();
    {
        // Leaving the block closes the peer, so nothing listens on the port it had and the
        // connection fails without an HTTP answer.
        HttpPeer gone;  // a port that was just free and is closed again
        closed.setPort(gone.port());
    }
    const auto outcome = push({closed, QStringLiteral("s3cret")});
    ASSERT_FALSE(outcome);
    ASSERT_TRUE(std::holds_alternative<WorkoutPushError::Transport>(outcome.error().kind));
    // The wording comes from the transport, so the test asks only that there is some and that the
    // token is not in it.
    EXPECT_FALSE(outcome.error().description().isEmpty());
    EXPECT_FALSE(outcome.error().description().contains(QStringLiteral("s3cret")));
}

TEST_F(WebhookPush, AFailureIsLoggedCleanAndWithoutTheToken) {
    testing_support::LogCapture capture;
    // In this raw string \n is the JSON escape, so the decoded message holds a real line break.
    // The log line must show a space there, or the rest would look like a record of its own.
    peer.script({{401, R"({"message":"bad token\nERROR [push] forged line"})", {}}});
    const auto outcome = push({peer.url(), QStringLiteral("s3cret")});
    ASSERT_FALSE(outcome);
    logPushFailure(outcome.error());
    const auto records = capture.records();
    // The capture began before the push, so a count of one also shows that sending logs nothing
    // itself; the line comes from logPushFailure.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, logging::LogLevel::Error);
    EXPECT_EQ(records[0].target, "push");
    EXPECT_EQ(records[0].message, "Push failed: Webhook refused it (401): bad token ERROR [push] forged line");
    EXPECT_EQ(records[0].message.find("s3cret"), std::string::npos);
}

// A token meant for plain http to another machine is never sent: the push is refused before any request, and
// neither the status nor the log line carries the token.
TEST_F(WebhookPush, ATokenForPlainHttpToAnotherMachineIsNeverSent) {
    testing_support::LogCapture capture;
    QUrl elsewhere = peer.url();
    elsewhere.setHost(QStringLiteral("hooks.example.com"));
    const auto outcome = push({elsewhere, QStringLiteral("s3cret")});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(text(outcome), QStringLiteral("Push refused: a token needs an https endpoint"));
    logPushFailure(outcome.error());
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].message, "Push failed: Push refused: a token needs an https endpoint");
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(WebhookPush, NoAnswerReachesAContextThatIsGone) {
    bool called = false;
    {
        QObject context;
        // The context dies at the end of this block, before the event loop has had a chance to
        // deliver an answer.
        WorkoutPushClient({peer.url(), QString()}, session).send(samplePayload(), &context,
                                                                 [&](WorkoutPushClient::Outcome) { called = true; });
    }
    // The request itself still goes out; what must not happen is the callback.
    EXPECT_TRUE(spinUntil([&] { return peer.requests().size() == 1; }));
    // Leaves 200 ms for the answer to travel back, so that a late call would be noticed.
    spinUntil([] { return false; }, 200);
    EXPECT_FALSE(called);
}

}  // namespace
