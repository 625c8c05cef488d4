// Requests to the account server against the service peer: the 401 repeat, the texts of failed answers, the
// user loads (start-up and hourly), account deletion and how operations report through the status line.
#include "account_fixture.hpp"

#include "Account/AccountTexts.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"

namespace {

using State = AccountStore::State;

// The store still holds a token that the peer no longer accepts, so the first GET meets a 401, the
// refresh token buys a new access token and the GET goes out again. The caller sees just the
// second answer. The slice from `before` leaves out the requests that signing in made.
TEST_F(AccountFixture, A401IsRepeatedOnceAfterARefresh) {
    auto store = signedInStore();
    peer.expireAccessTokens();
    const qsizetype before = requestLines().size();
    const auto answer = send(*store, "GET", "api/me");
    ASSERT_TRUE(answer) << answer.error().description().toStdString();
    EXPECT_TRUE(answer->contains("\"user\""));
    EXPECT_EQ(requestLines().mid(before), (QStringList{"GET /api/me", "POST /oauth2/token", "GET /api/me"}));

    // When the repeat is refused as well, the store gives up instead of refreshing again. The
    // error text then comes from the repeat's answer: its JSON message if it has one, otherwise
    // the status code.
    const struct {
        QJsonObject second;  // the repeat's answer
        QString text;
    } twice[] = {
        {{{"status", 401}, {"json", QJsonObject{{"message", "Account suspended"}}}}, "Account suspended"},
        {{{"status", 401}}, "PedalWick answered 401"},
    };
    for (const auto& c : twice) {
        SCOPED_TRACE(c.text.toStdString());
        // Two answers are queued for the same path, and their order matters: the plain 401
        // triggers the refresh, and `second` is what the repeat meets. The token address is not
        // scripted, so the refresh between them succeeds.
        peer.script({{"path", "/api/me"}, {"status", 401}});
        QJsonObject second = c.second;
        second["path"] = "/api/me";
        peer.script(second);
        const qsizetype start = requestLines().size();
        const auto refused = send(*store, "GET", "api/me");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().description(), c.text);
        EXPECT_EQ(requestLines().mid(start), (QStringList{"GET /api/me", "POST /oauth2/token", "GET /api/me"}));
    }
    // A request refused twice is no sign-out: the refresh itself worked, so the account stays
    // signed in.
    EXPECT_EQ(store->state(), State::signedIn);
}

// The server's own words are used when the body is JSON with a string under `message`. Other
// bodies fall back to the status code: a 422 whose message is the number 42 gives "PedalWick
// answered 422", and an HTML page is not shown. A 302 counts as a failure too and is not followed
// to its Location.
TEST_F(AccountFixture, FailedAnswersBecomeTheServersMessageOrItsStatus) {
    auto store = signedInStore();
    const struct {
        const char* name;
        QJsonObject answer;
        std::optional<QString> text;  // none: success
    } cases[] = {
        {"a JSON message", {{"status", 500}, {"json", QJsonObject{{"message", "Database down"}}}}, "Database down"},
        {"an HTML page", {{"status", 500}, {"body", "<html><body>Oops</body></html>"}}, "PedalWick answered 500"},
        {"a number as message", {{"status", 422}, {"json", QJsonObject{{"message", 42}}}}, "PedalWick answered 422"},
        {"no body", {{"status", 404}}, "PedalWick answered 404"},
        {"a redirect to elsewhere", {{"status", 302}, {"headers", QJsonObject{{"Location", "/api/elsewhere"}}}},
         "PedalWick answered 302"},
        {"204 without a body", {{"status", 204}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject script = c.answer;
        script["path"] = "/api/device-reports";
        peer.script(script);
        const auto answer = send(*store, "POST", "api/device-reports", QByteArray(R"({"devices":[]})"));
        if (c.text) {
            ASSERT_FALSE(answer);
            EXPECT_EQ(answer.error().description(), *c.text);
            EXPECT_EQ(answer.error().kind, AccountError::Kind::Message);
        } else {
            // A 204 is a success with empty bytes, so a caller must not take an empty answer for
            // an error.
            ASSERT_TRUE(answer);
            EXPECT_TRUE(answer->isEmpty());
        }
    }
    // The last request recorded is the one from the 204 case. Its body must arrive byte for byte
    // as given to `send`, with the JSON content type added by the store.
    const QJsonObject posted = peer.requests().last().toObject();
    EXPECT_EQ(posted["headers"].toObject()["content-type"].toString(), "application/json");
    EXPECT_EQ(posted["body"].toString(), R"({"devices":[]})");
}

// The final `false` given to `send` asks for a request without authorization. Although this store
// is signed in and could refresh, the 401 is returned at once: a new token could not help a
// request that carries none.
TEST_F(AccountFixture, AnUnauthorisedRequestCarriesNoTokenAndIsNotRepeated) {
    auto store = signedInStore();
    peer.script({{"path", "/api/usage"}, {"status", 401}});
    const qsizetype before = requestLines().size();
    const auto answer = send(*store, "POST", "api/usage", QByteArray("{}"), false);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().description(), "PedalWick answered 401");
    EXPECT_EQ(requestLines().mid(before), QStringList{"POST /api/usage"});
    EXPECT_FALSE(peer.requests().last().toObject()["headers"].toObject().contains("authorization"));
}

// The peer holds its answer back longer than the 300 ms allowed here. A timeout is of kind
// Transport, unlike a failed answer from the server, which is of kind Message.
TEST_F(AccountFixture, NetworkFailuresKeepTheirOwnText) {
    auto store = signedInStore({.userReloadSeconds = 3600, .requestTimeoutMs = 300});
    peer.script({{"path", "/api/me"}, {"delay", 3}});
    const auto slow = send(*store, "GET", "api/me");
    ASSERT_FALSE(slow);
    EXPECT_EQ(slow.error().kind, AccountError::Kind::Transport);
    EXPECT_EQ(slow.error().description(), "The request timed out");

    // The drop applies to two requests, so a resend would meet it as well. The wording comes from
    // the network layer, hence the check that there is some text and not which one.
    peer.script({{"path", "/api/me"}, {"drop", true}, {"times", 2}});
    const auto dropped = send(*store, "GET", "api/me");
    ASSERT_FALSE(dropped);
    EXPECT_EQ(dropped.error().kind, AccountError::Kind::Transport);
    EXPECT_FALSE(dropped.error().description().isEmpty());
    EXPECT_EQ(store->state(), State::signedIn);

    // Without a configuration there is no server to ask, and the error says so. The temporary
    // store lives until the end of this expression, after `send` has returned the finished result.
    EXPECT_EQ(send(*makeStore(std::nullopt), "GET", "api/me").error().description(), AccountTexts::notConfigured);
}

// The answer is a 200 with valid JSON, but holds `account` where `user` is expected. The load
// fails, names the missing field, and leaves the earlier user in place instead of clearing it.
TEST_F(AccountFixture, AnUnreadableUserLeavesTheUserAsItWas) {
    auto store = signedInStore();
    const auto before = store->user();
    peer.script({{"path", "/api/me"}, {"json", QJsonObject{{"account", QJsonObject{}}}}});
    const auto loaded = loadUser(*store);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().description(), "PedalWick's answer could not be read (user is missing)");
    EXPECT_EQ(store->user(), before);
}

TEST_F(AccountFixture, TheUserAndItsFlagsComeFromTheServer) {
    // The record has to be set before the store is made, because the start-up load is what fetches
    // it. `full` and `waitlisted` differ, so mixing up the two flags would show.
    peer.configure({{"user", QJsonObject{{"id", "u7"},
                                         {"strava", QJsonObject{{"connected", true}, {"athleteName", "Ana"},
                                                                {"full", true}, {"waitlisted", false}}},
                                         {"webhook", QJsonObject{{"configured", true}}},
                                         {"ftp", QJsonObject{{"watts", 251}, {"test", "ramp"}}}}}});
    auto store = signedInStore();
    ASSERT_TRUE(store->user());
    EXPECT_EQ(store->user()->id, "u7");
    EXPECT_EQ(store->user()->ftp->watts, 251);
    EXPECT_TRUE(store->stravaConnected());
    EXPECT_TRUE(store->webhookConfigured());
    EXPECT_TRUE(store->stravaFull());
    EXPECT_FALSE(store->stravaWaitlisted());
}

// A refresh that fails on the network is no refusal by the provider. The account therefore stays
// signed in and the refresh token stays in the keychain; a refused refresh ends with another
// status, `signInExpired`.
TEST_F(AccountFixture, AFailedStartUpReloadShowsWhy) {
    keepRefreshToken(peer.grant());
    peer.script({{"path", "/oauth2/token"}, {"drop", true}, {"times", 2}});  // the network is down at launch
    auto store = makeStore(peerConfig());
    scheduler.runDue();
    ASSERT_TRUE(spinUntil([&] { return !store->status().isEmpty(); }));
    EXPECT_EQ(store->status(), AccountTexts::stillSignedIn);
    EXPECT_EQ(store->state(), State::signedIn);
    EXPECT_TRUE(keychainToken());
    // The network is back: the next request refreshes with the kept token.
    ASSERT_TRUE(loadUser(*store));
    EXPECT_TRUE(store->hasUser());
}

// Time moves only through the scheduler here. At 4.9 s the changed record has not been fetched
// yet; the further 0.1 s completes the 5 s interval and triggers the second GET, which brings the
// Strava link.
TEST_F(AccountFixture, TheUserIsReloadedOnTheInjectedInterval) {
    auto store = signedInStore({.userReloadSeconds = 5.0});
    ASSERT_EQ(requestLines().count("GET /api/me"), 1);  // the start-up reload
    peer.configure({{"user", QJsonObject{{"id", "user-1"}, {"strava", QJsonObject{{"connected", true}}}}}});
    scheduler.advance(4.9);
    EXPECT_FALSE(store->stravaConnected());
    scheduler.advance(0.1);
    ASSERT_TRUE(spinUntil([&] { return store->stravaConnected(); }));
    EXPECT_EQ(requestLines().count("GET /api/me"), 2);

    // A failed hourly reload says nothing.
    peer.script({{"path", "/api/me"}, {"status", 500}, {"json", QJsonObject{{"message", "down"}}}});
    // The third GET gets the scripted 500. Nobody asked for this reload, so its message "down"
    // does not appear in the status line.
    scheduler.advance(5.0);
    ASSERT_TRUE(spinUntil([&] { return requestLines().count("GET /api/me") == 3; }));
    EXPECT_EQ(store->status(), QString());

    store.reset();
    EXPECT_EQ(scheduler.pending(), 0u);  // a released store leaves no timer behind
}

TEST_F(AccountFixture, DeletingTheAccountRevokesAndForgetsTheSignIn) {
    auto store = signedInStore();
    // The token is read before the deletion, which empties the keychain; it is needed afterwards
    // to recognise the revocation at the provider.
    const QString refresh = keychainToken().value_or(QString());
    testing_support::LogCapture capture(logging::LogLevel::Info);
    store->deleteAccount();
    EXPECT_TRUE(store->busy());
    EXPECT_EQ(store->status(), AccountTexts::deleting);
    ASSERT_TRUE(spinUntil([&] { return !store->busy(); }));
    EXPECT_EQ(store->status(), AccountTexts::deleted);
    EXPECT_EQ(store->state(), State::signedOut);
    EXPECT_EQ(keychainToken(), std::nullopt);
    EXPECT_TRUE(peer.state()["deleted"].toBool());
    // The revocation is not part of the operation that `busy` reports, so it gets a wait of its
    // own. Only after that wait is the last recorded request sure to be the revocation.
    ASSERT_TRUE(spinUntil([&] { return peer.state()["revoked"].toArray().contains(refresh); }));
    const auto revoke = peer.requests().last().toObject();
    EXPECT_EQ(revoke["path"].toString(), "/oauth2/revoke");
    EXPECT_TRUE(revoke["body"].toString().contains("client_id=pedalwick-test-client"));
    // The whole log of the deletion is these two messages, progress and outcome; the revocation
    // adds none at this level.
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{AccountTexts::deleting.toStdString(), AccountTexts::deleted.toStdString()}));
}

// The server's message contains a line break followed by text shaped like a log record. The status
// line keeps it unchanged, while the log turns the break into a space, so one message cannot
// spread over two log lines.
TEST_F(AccountFixture, AFailedDeletionKeepsTheSignInAndIsLogged) {
    auto store = signedInStore();
    peer.script({{"method", "DELETE"}, {"path", "/api/me"}, {"status", 404},
                 {"json", QJsonObject{{"message", "No such account\nINFO [account] forged"}}}});
    testing_support::LogCapture capture(logging::LogLevel::Info);
    store->deleteAccount();
    ASSERT_TRUE(spinUntil([&] { return !store->busy(); }));
    EXPECT_EQ(store->status(), "No such account\nINFO [account] forged");
    EXPECT_EQ(store->state(), State::signedIn);
    EXPECT_TRUE(keychainToken());
    EXPECT_FALSE(peer.state()["deleted"].toBool());
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 3u);  // progress, then the failure as info and as error, each on one clean line
    EXPECT_EQ(records[1].message, "No such account INFO [account] forged");
    EXPECT_EQ(records[2].level, logging::LogLevel::Error);
    EXPECT_EQ(records[2].target, "account");
    EXPECT_EQ(records[2].message, records[1].message);
}

// These operations call `finish` before `run` returns, so no waiting is needed. Of the four, the
// first logs "Working…" and "Done"; the second ends in "Done" again and logs nothing, as the
// status did not change; the cancelled one empties the status without a record; the failure is
// logged twice, once as the new status and once as an error.
TEST_F(AccountFixture, RunReportsOutcomesAndLogsEachNewStatusOnce) {
    auto store = makeStore(peerConfig());
    testing_support::LogCapture capture(logging::LogLevel::Info);
    store->run(QStringLiteral("Working…"), [](AccountStore::Finish finish) { finish(QStringLiteral("Done")); });
    store->run(std::nullopt, [](AccountStore::Finish finish) { finish(QStringLiteral("Done")); });
    EXPECT_EQ(store->status(), "Done");
    EXPECT_FALSE(store->busy());
    store->run(std::nullopt, [](AccountStore::Finish finish) { finish(Err{AccountError::cancelled()}); });
    EXPECT_EQ(store->status(), QString());
    store->run(std::nullopt, [](AccountStore::Finish finish) {
        finish(Err{AccountError::message(AccountTexts::notConfigured)});
    });
    EXPECT_EQ(store->status(), AccountTexts::notConfigured);
    std::vector<std::string> lines;
    for (const auto& record : capture.records()) {
        lines.push_back(std::string(record.level == logging::LogLevel::Error ? "error " : "info ") + record.message);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"info Working…", "info Done", "info Not configured",
                                               "error Not configured"}));
}

}  // namespace
