// The one HTTP helper against the service peer on 127.0.0.1: statuses read before Qt's error, redirects that
// are followed and those that are not, dropped connections, time-outs and answers too large to take.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <optional>

#include "Support/Http.hpp"
#include "support/http_peer.hpp"
#include "support/qt_printers.hpp"
#include "support/service_peer.hpp"

namespace {

// A fresh session and peer serve each test, so scripts and recorded requests never carry over from
// one test to the next.
class HttpClientTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no exchange is tried against a
    // peer that did not start.
    void SetUp() override { ASSERT_TRUE(peer.running()); }

    // Turns the callback of send into a plain return value by spinning until the callback has
    // filled the optional. The client is a temporary that is gone before the wait begins, so the
    // answer has to arrive without it. The callback writes to a local by reference and must not
    // run after the return; context is declared after outcome and so is destroyed first.
    HttpOutcome exchange(HttpRequest request) {
        std::optional<HttpOutcome> outcome;
        QObject context;
        HttpClient(session).send(std::move(request), &context, [&](HttpOutcome o) { outcome = std::move(o); });
        EXPECT_TRUE(spinUntil([&] { return outcome.has_value(); }, 20'000));  // only the check after it counts
        // After a wait that ran out, the caller gets a failure instead of an empty optional, which
        // it could not read. Tests that expect a failure are still marked failed by the check
        // above.
        return outcome.value_or(HttpOutcome(Err{HttpFailure{"no answer"}}));
    }

    QNetworkAccessManager session;
    ServicePeer peer;
};

// An outcome is true as soon as an HTTP answer came, whatever its status. Only successful() tells
// 200 and 204 from 400 and up.
TEST_F(HttpClientTest, ErrorStatusesAreAnswersWithTheirBodies) {
    for (const int status : {200, 204, 400, 401, 404, 500, 503}) {
        SCOPED_TRACE(status);
        peer.script({{"path", "/api/x"}, {"status", status}, {"body", status == 204 ? "" : "the body"}});
        const auto outcome = exchange({"GET", peer.url("/api/x")});
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->status, status);
        EXPECT_EQ(outcome->body, status == 204 ? QByteArray() : QByteArray("the body"));
        EXPECT_EQ(outcome->successful(), status < 300);
    }
}

TEST_F(HttpClientTest, SendsMethodHeadersAndBody) {
    const auto outcome = exchange({"PUT", peer.url("/api/me/ftp"), {{"Content-Type", "application/json"}, {"X-Test", "1"}},
                                   QByteArray(R"({"watts":250})")});
    ASSERT_TRUE(outcome);
    const QJsonObject request = peer.requests().last().toObject();
    EXPECT_EQ(request["method"].toString(), "PUT");
    EXPECT_EQ(request["path"].toString(), "/api/me/ftp");
    // The peer lists header names in lower case, so X-Test is looked up as x-test.
    EXPECT_EQ(request["headers"].toObject()["content-type"].toString(), "application/json");
    EXPECT_EQ(request["headers"].toObject()["x-test"].toString(), "1");
    EXPECT_EQ(request["body"].toString(), R"({"watts":250})");
}

// Only 307 and 308 are followed, and only within the origin. The other redirects come back to the
// caller as they are, with no second request.
TEST_F(HttpClientTest, FollowsOnlySameOriginRedirectsThatKeepTheMethod) {
    // A second peer listens on its own port, which makes its URL another origin.
    HttpPeer elsewhere;
    const struct {
        int status;
        QString location;
        int answer;       // the status the caller sees
        bool followed;    // the peer saw the request again at "/moved"
    } cases[] = {
        {307, "/moved", 200, true},
        {308, peer.url("/moved").toString(), 200, true},
        {301, "/moved", 301, false},
        {302, "/moved", 302, false},
        {303, "/moved", 303, false},
        {307, elsewhere.url("/steal").toString(), 307, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The peer keeps its requests across the cases, so each case counts from here: two more
        // when the redirect was followed, one when it was not.
        const qsizetype before = peer.requests().size();
        peer.script({{"path", "/api/me"}, {"status", c.status}, {"headers", QJsonObject{{"Location", c.location}}}});
        peer.script({{"path", "/moved"}, {"status", 200}, {"body", "moved"}});  // left queued when not followed
        const auto outcome = exchange({"DELETE", peer.url("/api/me"), {{"Authorization", "Bearer tok"}}});
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->status, c.answer);
        const QJsonArray requests = peer.requests();
        ASSERT_EQ(requests.size() - before, c.followed ? 2 : 1);
        if (c.followed) {
            const QJsonObject followed = requests.last().toObject();
            EXPECT_EQ(followed["method"].toString(), "DELETE");
            // The followed request repeats the bearer token, which is why a redirect to another
            // origin must not be followed.
            EXPECT_EQ(followed["headers"].toObject()["authorization"].toString(), "Bearer tok");
        }
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(HttpClientTest, ARedirectLoopEndsWithTheLastRedirect) {
    // More redirects are queued than the client may follow, so its own limit ends the loop and not
    // a script that ran out.
    peer.script({{"path", "/loop"}, {"status", 307}, {"headers", QJsonObject{{"Location", "/loop"}}},
                 {"times", HttpClient::maxRedirects + 5}});
    const auto outcome = exchange({"POST", peer.url("/loop"), {}, QByteArray("x")});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, 307);
    // The first request does not count as a redirect, hence the one on top of the limit.
    EXPECT_EQ(peer.requests().size(), HttpClient::maxRedirects + 1);
}

TEST_F(HttpClientTest, NetworkFailuresAreFailuresWithTheirOwnText) {
    // Two drops are queued, so a second try at the same request would be dropped as well.
    peer.script({{"path", "/drop"}, {"drop", true}, {"times", 2}});
    const auto dropped = exchange({"GET", peer.url("/drop")});
    // The message reads the answer, which is sound because it is only built when the check fails,
    // that is when there is an answer.
    ASSERT_FALSE(dropped) << dropped->status << " " << dropped->body.toStdString();
    EXPECT_FALSE(dropped.error().description.isEmpty());

    // The delay has to outlast the 300 ms allowed below.
    peer.script({{"path", "/slow"}, {"delay", 3}, {"status", 200}});
    HttpRequest slow{"GET", peer.url("/slow")};
    slow.timeoutMs = 300;
    const auto timedOut = exchange(slow);
    ASSERT_FALSE(timedOut);
    EXPECT_EQ(timedOut.error().description, "The request timed out");

    QUrl closed = peer.url("/x");
    {
        HttpPeer gone;  // a port that was just free and is closed again
        closed.setPort(gone.port());
    }
    const auto refused = exchange({"GET", closed});
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().description.isEmpty());
}

TEST_F(HttpClientTest, AnAnswerOverFourMebibytesIsCutOffWhileItArrives) {
    constexpr int limit = 4 * 1024 * 1024;
    // Far more than the limit, slowly: read whole it would take the peer seconds to send.
    for (const bool declared : {false, true}) {
        SCOPED_TRACE(declared ? "length declared" : "length undeclared");
        // The number of streams so far is the index the next one will get in the peer's list.
        const qsizetype stream = peer.state()["streams"].toArray().size();
        peer.script({{"path", "/big"},
                     {"stream", QJsonObject{{"bytes", 16 * limit}, {"chunk", 65536}, {"pause", 0.002}, {"declare", declared}}}});
        const auto outcome = exchange({"GET", peer.url("/big")});
        ASSERT_FALSE(outcome) << "took " << outcome->body.size() << " bytes";
        EXPECT_EQ(outcome.error().description, "The answer was too large");
        QJsonObject sent;
        // The client reports its failure before the peer notices the closed connection, so the
        // peer's record is polled until it has ended. Until the entry exists, at() gives an
        // undefined value, which reads as not ended.
        ASSERT_TRUE(spinUntil([&] {
            sent = peer.state()["streams"].toArray().at(stream).toObject();
            return sent["ended"].toBool();
        }));
        EXPECT_TRUE(sent["cut"].toBool());
        // The peer had 16 times the limit to send. Half of that leaves room for bytes already in
        // socket buffers and still proves the transfer was cut short.
        EXPECT_LT(sent["sent"].toDouble(), 8.0 * limit);
    }
    // The limit itself is an answer; one byte more is not.
    for (const int bytes : {limit, limit + 1}) {
        SCOPED_TRACE(bytes);
        peer.script({{"path", "/edge"}, {"stream", QJsonObject{{"bytes", bytes}, {"chunk", 1 << 20}, {"pause", 0}}}});
        const auto outcome = exchange({"GET", peer.url("/edge")});
        ASSERT_EQ(static_cast<bool>(outcome), bytes == limit);
        if (outcome) {
            EXPECT_EQ(outcome->body.size(), limit);
        } else {
            EXPECT_EQ(outcome.error().description, "The answer was too large");
        }
    }
}

// Characters that would end or split a segment are escaped, as are the segments "." and "..",
// which URL resolution would otherwise take as steps in the path. Text outside ASCII is escaped
// byte by byte as UTF-8, so "ü" gives two escapes.
TEST(HttpPaths, ServerIdsBecomeOneSegment) {
    const struct {
        QString id;
        QString segment;
    } cases[] = {
        {"job-1_a.b~c", "job-1_a.b~c"}, {"a/b", "a%2Fb"}, {"..", "%2E%2E"}, {".", "%2E"},
        {"a?b#c", "a%3Fb%23c"},         {"a b+%", "a%20b%2B%25"}, {"ü", "%C3%BC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(pathSegment(c.id), c.segment);
    }
    const QUrl base("https://api.example.com/v1");
    // Only the slash needs escaping here: with it gone, the dots are part of a longer name and
    // climb nowhere.
    EXPECT_EQ(appendPath(base, "api/workouts/" + pathSegment("../me")).toString(QUrl::FullyEncoded),
              "https://api.example.com/v1/api/workouts/..%2Fme");
    // A base without a path and a base ending in a slash both give exactly one slash at the joint.
    EXPECT_EQ(appendPath(QUrl("https://api.example.com"), "api/me").toString(), "https://api.example.com/api/me");
    EXPECT_EQ(appendPath(QUrl("https://id.example.com/tenant/"), "oauth2/token").toString(),
              "https://id.example.com/tenant/oauth2/token");
}

// A message that is not a string counts as none, just like a body that is not JSON.
TEST(HttpPaths, TheServersMessageIsReadOnlyFromJson) {
    EXPECT_EQ(answerMessage(R"({"message":"No such job"})"), QStringLiteral("No such job"));
    EXPECT_EQ(answerMessage(R"({"message":42})"), std::nullopt);
    EXPECT_EQ(answerMessage("<html><body>Oops</body></html>"), std::nullopt);
}

}  // namespace
