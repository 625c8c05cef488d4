// The endpoints other features reach the account server through: the territory board, usage batches,
// equipment reports and crash reports. None of them touches the status line or the busy flag.
#include <QTcpServer>

#include "Account/AccountTexts.hpp"
#include "account_fixture.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"

namespace {

using Board = std::optional<QByteArray>;
using Reports = std::vector<account::EquipmentReportSummary>;

// Each helper turns a callback into a return value through `await`, so a call that never answers
// comes back as the `noAnswer` error and fails the test's check. Taking `AccountEndpoints` keeps
// the helpers to that interface, though the tests pass a whole store.
struct EndpointsTest : AccountFixture {
    // The result has three outcomes: an error, success without a board, and success with the
    // board's bytes, which may be empty.
    AccountResult<Board> loadTerritory(AccountEndpoints& account) {
        return await<AccountResult<Board>>([&](auto done) { account.loadTerritory(done); }, Err{noAnswer});
    }
    AccountResult<Unit> saveTerritory(AccountEndpoints& account, const QByteArray& board) {
        return await<AccountResult<Unit>>([&](auto done) { account.saveTerritory(board, done); }, Err{noAnswer});
    }
    AccountResult<Unit> sendUsage(AccountEndpoints& account, const QByteArray& body) {
        return await<AccountResult<Unit>>([&](auto done) { account.sendUsage(body, done); }, Err{noAnswer});
    }
    AccountResult<Unit> sendCrashReport(AccountEndpoints& account, const QByteArray& body) {
        return await<AccountResult<Unit>>([&](auto done) { account.sendCrashReport(body, done); }, Err{noAnswer});
    }
    AccountResult<Reports> equipmentReports(AccountEndpoints& account) {
        return await<AccountResult<Reports>>([&](auto done) { account.equipmentReports(done); }, Err{noAnswer});
    }
    // Needs at least one request to have reached the peer.
    QJsonObject lastRequest() { return peer.requests().last().toObject(); }
    static QString authorization(const QJsonObject& request) {
        return request["headers"].toObject()["authorization"].toString();
    }
    // The store's status line and busy flag, which no endpoint may change.
    static void expectUntouched(const AccountStore& store) {
        EXPECT_EQ(store.status(), QString());
        EXPECT_FALSE(store.busy());
    }
};

// Each case scripts one answer of the server and checks what the caller gets. The good text
// "AAEC/w==" stands for the bytes 00 01 02 ff, and three failing cases spoil it by one detail
// each: a line break, `_` in place of `/`, and missing padding. They hold only with strict
// decoding, as Qt's default Base64 decoding skips characters it does not know.
TEST_F(EndpointsTest, TerritoryAnswersGiveNoBoardEmptyBytesTheBoardOrAClearFailure) {
    auto store = signedInStore();
    const struct {
        const char* name;
        QJsonObject answer;
        // Two levels of optional: the outer one empty means a failure is expected, while an outer
        // one holding an empty `Board` means success with no board.
        std::optional<Board> board;   // on success
        QString failure;              // otherwise
    } cases[] = {
        {"board null", {{"json", QJsonObject{{"board", QJsonValue::Null}}}}, Board{}, {}},
        {"no board key", {{"json", QJsonObject{}}}, Board{}, {}},
        {"empty board", {{"json", QJsonObject{{"board", ""}}}}, Board{QByteArray()}, {}},
        {"a board", {{"json", QJsonObject{{"board", "AAEC/w=="}}}}, Board{QByteArray("\x00\x01\x02\xff", 4)}, {}},
        {"a line break", {{"json", QJsonObject{{"board", "AAEC\n/w=="}}}}, std::nullopt, AccountTexts::boardUnreadable},
        {"outside the alphabet", {{"json", QJsonObject{{"board", "AAEC_w=="}}}}, std::nullopt, AccountTexts::boardUnreadable},
        {"not padded", {{"json", QJsonObject{{"board", "AAEC/w"}}}}, std::nullopt, AccountTexts::boardUnreadable},
        {"board a number", {{"json", QJsonObject{{"board", 5}}}}, std::nullopt,
         AccountTexts::unreadableAnswer(QStringLiteral("board is not a text"))},
        {"refused", {{"status", 503}, {"json", QJsonObject{{"message", "Territory resting"}}}}, std::nullopt,
         QStringLiteral("Territory resting")},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, as all cases share the checks below.
        SCOPED_TRACE(c.name);
        QJsonObject script = c.answer;
        // The cases hold only the answer; the request it belongs to is the same for all and is
        // added here.
        script["method"] = "GET";
        script["path"] = "/api/territory";
        peer.script(script);
        const auto loaded = loadTerritory(*store);
        if (c.board) {
            ASSERT_TRUE(loaded) << loaded.error().description().toStdString();
            EXPECT_EQ(*loaded, *c.board);
        } else {
            ASSERT_FALSE(loaded);
            EXPECT_EQ(loaded.error().description(), c.failure);
        }
        // Checked after failures too, since the request must carry the sign-in whatever the
        // answer. Only the scheme is compared, not the token.
        EXPECT_EQ(authorization(lastRequest()).left(7), "Bearer ");
    }
    expectUntouched(*store);
}

TEST_F(EndpointsTest, ASavedBoardIsSentAsBase64AndLoadsBackAsTheSameBytes) {
    auto store = signedInStore();
    // An empty board is still sent, as an empty text under its key, so it stays distinct from
    // having no board.
    ASSERT_TRUE(saveTerritory(*store, QByteArray()));
    EXPECT_EQ(lastRequest()["method"].toString(), "PUT");
    EXPECT_EQ(lastRequest()["body"].toString(), R"({"board":""})");
    EXPECT_EQ(lastRequest()["headers"].toObject()["content-type"].toString(), "application/json");

    // The length is explicit because the first byte is zero and would end a C string. Seven bytes
    // make two groups of three, "ABCD" and "f/7/", and a single byte left over, "AA==", so the
    // text covers both `/` and padding.
    const QByteArray board("\x00\x10\x83\x7f\xfe\xff\x00", 7);
    ASSERT_TRUE(saveTerritory(*store, board));
    EXPECT_EQ(lastRequest()["body"].toString(), R"({"board":"ABCDf/7/AA=="})");
    // Nothing is scripted for this GET, so the peer has to give back what the PUT left with it.
    const auto loaded = loadTerritory(*store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, Board{board});

    // This refusal carries no message of its own, so the error falls back to the general text for
    // the status, unlike the 503 with a message in the test above.
    peer.script({{"method", "PUT"}, {"path", "/api/territory"}, {"status", 500}});
    const auto refused = saveTerritory(*store, board);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description(), AccountTexts::serverAnswered(500));
    expectUntouched(*store);
}

// Covers three stores: signed out, signed in, and without a configuration. Only the last one fails
// before a server's answer plays a part.
TEST_F(EndpointsTest, UsageGoesWithoutASignInAndNeedsAConfiguration) {
    auto store = makeStore(peerConfig());
    // No refresh token was put in this test's keychain, so the store starts signed out.
    ASSERT_EQ(store->state(), AccountStore::State::signedOut);
    ASSERT_TRUE(sendUsage(*store, R"({"installId":"x"})"));
    const QJsonObject sent = lastRequest();
    EXPECT_EQ(sent["method"].toString() + u' ' + sent["path"].toString(), "POST /api/usage");
    EXPECT_EQ(sent["body"].toString(), R"({"installId":"x"})");
    EXPECT_FALSE(sent["headers"].toObject().contains("authorization"));
    EXPECT_EQ(requestLines(), QStringList{"POST /api/usage"});  // no token was asked for

    // Signed in, it still carries no token; a refusal goes back to the caller and ends no session.
    auto signedIn = signedInStore();
    peer.script({{"method", "POST"}, {"path", "/api/usage"}, {"status", 401}});
    const auto refused = sendUsage(*signedIn, "{}");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description(), AccountTexts::serverAnswered(401));
    EXPECT_FALSE(lastRequest()["headers"].toObject().contains("authorization"));
    // The 401 answered a request without a token, so it must not count against the session.
    EXPECT_EQ(signedIn->state(), AccountStore::State::signedIn);
    expectUntouched(*signedIn);

    auto unconfigured = makeStore(std::nullopt);
    const auto nowhere = sendUsage(*unconfigured, "{}");
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error().description(), AccountTexts::notConfigured);
}

// The same call is made signed out and signed in; the report goes through both times, and only the
// second carries a token.
TEST_F(EndpointsTest, CrashReportsCarryTheSignInOnlyWhileSignedInRefreshedWhenExpired) {
    auto signedOut = makeStore(peerConfig());
    ASSERT_TRUE(sendCrashReport(*signedOut, R"({"crash":1})"));
    EXPECT_FALSE(lastRequest()["headers"].toObject().contains("authorization"));
    EXPECT_EQ(lastRequest()["body"].toString(), R"({"crash":1})");

    auto store = signedInStore();
    clock.advance(3600);  // the access token has expired
    // Signing in has already made requests, so only those from here on are compared. The order
    // matters: the token is renewed first, and the report then goes out once.
    const qsizetype before = requestLines().size();
    ASSERT_TRUE(sendCrashReport(*store, R"({"crash":2})"));
    EXPECT_EQ(requestLines().mid(before), (QStringList{"POST /oauth2/token", "POST /api/crash-reports"}));
    EXPECT_EQ(authorization(lastRequest()).left(7), "Bearer ");
    expectUntouched(*store);
}

TEST_F(EndpointsTest, EquipmentReportsAreLoggedNeverShown) {
    auto store = signedInStore();
    // Captures from Info upwards, since the success is logged at that level and only the failure
    // as a warning.
    testing_support::LogCapture capture(logging::LogLevel::Info);
    store->sendEquipmentReport(QStringLiteral(R"({"devices":[{"name":"Kickr Ü"}]})"));
    // `sendEquipmentReport` takes no callback, so its log record is the only sign that it has
    // finished.
    ASSERT_TRUE(spinUntil([&] { return !capture.records().empty(); }));
    // The "Ü" shows that text outside ASCII arrives unchanged.
    EXPECT_EQ(lastRequest()["body"].toString(), QStringLiteral(R"({"devices":[{"name":"Kickr Ü"}]})"));
    EXPECT_EQ(authorization(lastRequest()).left(7), "Bearer ");

    // The account server down: one warning, nothing shown.
    QTcpServer closed;
    // Listening makes the system pick a free port; once closed, nothing answers there and the
    // connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    AccountConfig down = peerConfig();
    // Only the account server's address changes, so the sign-in at the peer still works. The port
    // must be read before `close`, after which it reads as 0.
    down.apiBase = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    keepRefreshToken(peer.grant());
    // `signedInStore` would not do here: it uses the peer's own configuration and waits for the
    // user, which this account server can never deliver.
    auto unreachable = makeStore(down);
    unreachable->sendEquipmentReport(QStringLiteral("{}"));
    // Waits for two or more, so that the exact count below also catches a surplus record.
    ASSERT_TRUE(spinUntil([&] { return capture.records().size() >= 2; }));
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, logging::LogLevel::Info);
    EXPECT_EQ(records[0].target, "equipment");
    EXPECT_EQ(records[0].message, AccountTexts::equipmentReportSent.toStdString());
    EXPECT_EQ(records[1].level, logging::LogLevel::Warn);
    EXPECT_EQ(records[1].target, "equipment");
    EXPECT_TRUE(records[1].message.starts_with("Couldn't send the equipment report: ")) << records[1].message;
    // A reason has to follow the prefix; its wording is left open because it comes from the failed
    // connection.
    EXPECT_GT(records[1].message.size(), std::string("Couldn't send the equipment report: ").size());
    expectUntouched(*store);
    expectUntouched(*unreachable);
}

// Three answers in turn: an empty list, two reports, and a value that is no list.
TEST_F(EndpointsTest, EquipmentReportListsKeepTheServersOrder) {
    auto store = signedInStore();
    // Both reports share one creation time, and "w2" is sent ahead of "w1", so sorting them by
    // workout id would show up as a swapped result.
    const auto report = [](const char* workout) {
        return QJsonObject{{"workoutId", workout}, {"workoutKind", "ride"}, {"workoutSeconds", 60},
                           {"appVersion", "1.0"}, {"os", "Debian 12"}, {"createdAt", "2026-12-01T10:00:00Z"},
                           {"devices", QJsonArray{QJsonObject{{"name", "Kickr"}, {"roles", QJsonArray{"power"}}, {"drops", 0}}}}};
    };
    peer.script({{"method", "GET"}, {"path", "/api/device-reports"}, {"json", QJsonObject{{"reports", QJsonArray{}}}}});
    const auto none = equipmentReports(*store);
    ASSERT_TRUE(none);
    // An empty list is a success, not an error.
    EXPECT_TRUE(none->empty());

    peer.script({{"method", "GET"}, {"path", "/api/device-reports"},
                 {"json", QJsonObject{{"reports", QJsonArray{report("w2"), report("w1")}}}}});
    const auto two = equipmentReports(*store);
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[0].workout_id, "w2");
    EXPECT_EQ((*two)[1].workout_id, "w1");
    EXPECT_EQ((*two)[0].devices.at(0).name, "Kickr");

    // A wrong type fails the whole call with the key's name in the text, rather than passing for
    // an empty list.
    peer.script({{"method", "GET"}, {"path", "/api/device-reports"}, {"json", QJsonObject{{"reports", 3}}}});
    const auto bad = equipmentReports(*store);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().description(), AccountTexts::unreadableAnswer(QStringLiteral("reports is not a list")));
    expectUntouched(*store);
}

}  // namespace
