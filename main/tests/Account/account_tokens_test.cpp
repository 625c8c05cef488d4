// The account store's tokens against the service peer and the real Secret Service: the sign-in kept in the
// keychain across launches, the refresh that the first request makes, one refresh for concurrent callers,
// a refresh that fails on the way (the sign-in kept, what happened logged) or is refused (the sign-in
// forgotten), forgetting a sign-in, and a keychain that cannot take the token.
#include "account_fixture.hpp"

#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>

#include "Account/AccountTexts.hpp"
#include "support/log_capture.hpp"
#include "support/memory_secrets.hpp"
#include "support/qt_printers.hpp"
#include "support/ride_recording.hpp"

namespace {

using State = AccountStore::State;

QMap<QString, QString> codeExchange(const QString& code, const QString& verifier) {
    return {{"grant_type", "authorization_code"},
            {"code", code},
            {"redirect_uri", AccountConfig::redirectURI},
            {"client_id", "pedalwick-test-client"},
            {"code_verifier", verifier}};
}

const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");

TEST_F(AccountFixture, TheStateAtCreationFollowsConfigurationAndKeychain) {
    EXPECT_EQ(makeStore(peerConfig())->state(), State::signedOut);
    keepRefreshToken(QStringLiteral("refresh-from-an-earlier-run"));
    EXPECT_EQ(makeStore(peerConfig())->state(), State::signedIn);
    EXPECT_EQ(makeStore(std::nullopt)->state(), State::notConfigured);
}

// The keychain may be locked and ask for a password: the store is made without waiting for it, so nothing else
// of the application runs half built in a nested event loop meanwhile.
TEST_F(AccountFixture, TheStoreIsMadeWithoutWaitingForTheKeychain) {
    keepRefreshToken(peer.grant());
    bool otherWorkRan = false;
    QTimer::singleShot(0, [&] { otherWorkRan = true; });
    auto store = std::make_unique<AccountStore>(
        peerConfig(), AccountStore::Services{settings, secrets, scheduler, clock, HttpClient(session), browser},
        AccountStore::Timing{});
    EXPECT_FALSE(otherWorkRan) << "events ran while the store was being made";
    EXPECT_TRUE(spinUntil([&] { return store->state() == State::signedIn; }));
}

TEST_F(AccountFixture, WhileTheKeychainIsLockedRequestsWaitAndTheStartUpReloadFollowsItsAnswer) {
    MemorySecrets locked;
    locked.holdReads = true;
    locked.values[QString::fromLatin1(RefreshTokenStore::account)] = peer.grant();
    auto store = std::make_unique<AccountStore>(
        peerConfig(), AccountStore::Services{settings, locked, scheduler, clock, HttpClient(session), browser},
        AccountStore::Timing{});
    EXPECT_TRUE(store->checkingKeyring());
    EXPECT_EQ(store->state(), State::signedOut);
    std::optional<AccountResult<QByteArray>> answer;
    store->send("GET", "api/me", std::nullopt, true, [&](AccountResult<QByteArray> a) { answer = std::move(a); });
    scheduler.runDue();
    spinUntil([] { return false; }, 200);
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(requestLines().isEmpty());

    QSignalSpy changes(store.get(), &AccountStatus::statusChanged);
    locked.answerHeldReads();
    EXPECT_FALSE(store->checkingKeyring());
    EXPECT_EQ(store->state(), State::signedIn);
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer) << answer->error().description().toStdString();
    scheduler.runDue();  // the start-up reload, after the keychain's answer
    ASSERT_TRUE(spinUntil([&] { return requestLines().count("GET /api/me") == 2; }));
    EXPECT_EQ(requestLines(), (QStringList{"POST /oauth2/token", "GET /api/me", "GET /api/me"}));
}

TEST_F(AccountFixture, AStoredSignInRefreshesBeforeItsFirstRequest) {
    const QString stored = peer.grant();
    keepRefreshToken(stored);
    auto store = makeStore(peerConfig());
    ASSERT_EQ(store->state(), State::signedIn);
    EXPECT_TRUE(requestLines().isEmpty());

    scheduler.runDue();  // the start-up reload
    ASSERT_TRUE(spinUntil([&] { return store->hasUser(); }));
    EXPECT_EQ(requestLines(), (QStringList{"POST /oauth2/token", "GET /api/me"}));
    const QJsonArray requests = peer.requests();
    const QUrlQuery refresh(requests[0]["body"].toString());
    EXPECT_EQ(refresh.queryItemValue("grant_type"), "refresh_token");
    EXPECT_EQ(refresh.queryItemValue("refresh_token"), stored);
    EXPECT_EQ(refresh.queryItemValue("client_id"), "pedalwick-test-client");
    EXPECT_EQ(requests[0]["headers"]["content-type"].toString(), "application/x-www-form-urlencoded");
    EXPECT_TRUE(requests[1]["headers"]["authorization"].toString().startsWith("Bearer access-"));

    // The provider rotated the refresh token: the keychain holds the new one; the id token named the user.
    const auto kept = keychainToken();
    ASSERT_TRUE(kept);
    EXPECT_NE(*kept, stored);
    EXPECT_TRUE(peer.issuedTokens().contains(*kept));
    EXPECT_EQ(store->email(), "rider@example.com");
    EXPECT_EQ(settings.text(AccountStore::emailKey), QStringLiteral("rider@example.com"));
    EXPECT_EQ(store->status(), QString());

    // The access token is reused until its expiry (less the margin), then refreshed again.
    ASSERT_TRUE(loadUser(*store));
    EXPECT_EQ(requestLines().count("POST /oauth2/token"), 1);
    clock.advance(3600 - 60);
    ASSERT_TRUE(loadUser(*store));
    EXPECT_EQ(requestLines().count("POST /oauth2/token"), 2);
}

TEST_F(AccountFixture, ASignInCodeIsExchangedWithItsVerifier) {
    auto store = makeStore(peerConfig());
    const auto wrong = tokenRequest(*store, codeExchange(authorizationCode(verifier), verifier + "x"));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().description(), AccountTexts::tokenRefused);
    EXPECT_EQ(keychainToken(), std::nullopt);

    ASSERT_TRUE(tokenRequest(*store, codeExchange(authorizationCode(verifier), verifier)));
    EXPECT_TRUE(peer.issuedTokens().contains(keychainToken().value_or("none")));
    EXPECT_EQ(store->email(), "rider@example.com");
}

TEST_F(AccountFixture, TokenAnswersOtherThanA200WithATokenAreRefusals) {
    auto store = makeStore(peerConfig());
    const QJsonObject good{{"access_token", "a"}, {"expires_in", 3600}};
    const struct {
        const char* name;
        QJsonObject script;
    } cases[] = {
        {"201 with a token", {{"status", 201}, {"json", good}}},
        {"400 from the provider", {{"status", 400}, {"json", QJsonObject{{"error", "invalid_grant"}}}}},
        {"200 without an expiry", {{"status", 200}, {"json", QJsonObject{{"access_token", "a"}}}}},
        {"200 with HTML", {{"status", 200}, {"body", "<html></html>"}}},
        {"503 from a provider that is down", {{"status", 503}, {"body", "down"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject script = c.script;
        script["path"] = "/oauth2/token";
        peer.script(script);
        const auto refused = tokenRequest(*store, {{"grant_type", "refresh_token"}});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().description(), AccountTexts::tokenRefused);
    }
    EXPECT_EQ(tokenRequest(*makeStore(std::nullopt), {}).error().description(), AccountTexts::notConfigured);
}

TEST_F(AccountFixture, AnIdTokenWithoutATextEmailLeavesTheEmail) {
    auto store = signedInStore();
    peer.configure({{"email", QJsonValue::Null}});
    clock.advance(3600);  // the access token expired: the next request refreshes
    ASSERT_TRUE(loadUser(*store));
    EXPECT_EQ(requestLines().count("POST /oauth2/token"), 2);
    EXPECT_EQ(store->email(), "rider@example.com");
}

// Sends `count` authorised requests at once and waits until each has succeeded.
void sendAtOnce(AccountStore& store, int count) {
    int answered = 0;
    for (int i = 0; i < count; ++i) {
        store.send("GET", "api/me", std::nullopt, true, [&](AccountResult<QByteArray> answer) {
            EXPECT_TRUE(answer) << answer.error().description().toStdString();
            ++answered;
        });
    }
    ASSERT_TRUE(spinUntil([&] { return answered == count; }));
}

TEST_F(AccountFixture, ConcurrentCallersShareOneRefresh) {
    keepRefreshToken(peer.grant());
    auto store = makeStore(peerConfig());
    sendAtOnce(*store, 3);
    // With rotating refresh tokens a second refresh would have used a spent token and signed the user out.
    EXPECT_EQ(requestLines().count("POST /oauth2/token"), 1);
    EXPECT_EQ(store->state(), State::signedIn);

    // Both refused at once: the refused token is dropped once and one refresh serves both repeats.
    peer.expireAccessTokens();
    sendAtOnce(*store, 2);
    EXPECT_EQ(requestLines().count("POST /oauth2/token"), 2);
    EXPECT_EQ(requestLines().count("GET /api/me"), 3 + 4);
    EXPECT_EQ(store->state(), State::signedIn);
}

// The log says what became of a refresh that did not renew the sign-in: what the provider answered, or the
// network's own words; "refused" only when the provider refused it.
TEST_F(AccountFixture, OnlyTheProvidersRefusalOfARefreshForgetsTheSignIn) {
    const QString failed = QStringLiteral("Renewing the sign-in failed: ");
    const struct {
        const char* name;
        QJsonObject script;  // the token endpoint's answer to the refresh; empty: the provider's own answer
        bool refused;        // the provider said the refresh token is no good
        QString logged;      // the log's line on a refresh that did not get through; empty: the network's words
    } cases[] = {
        {"unknown refresh token: 400 invalid_grant", {}, true, {}},
        {"401 from the provider", {{"status", 401}, {"json", QJsonObject{{"error", "invalid_client"}}}}, true, {}},
        {"provider down: 503", {{"status", 503}, {"body", "down"}}, false, failed + "Authgear answered 503"},
        {"another status: 500", {{"status", 500}, {"json", QJsonObject{{"error", "server_error"}}}}, false,
         failed + "Authgear answered 500"},
        {"a 201, even with a token", {{"status", 201}, {"json", QJsonObject{{"access_token", "a"}, {"expires_in", 3600}}}},
         false, failed + "Authgear answered 201"},
        {"connection dropped", {{"drop", true}, {"times", 2}}, false, {}},
        {"no answer in time", {{"delay", 2}, {"status", 200}}, false, failed + "The request timed out"},
        {"an answer that cannot be read", {{"status", 200}, {"body", "<html></html>"}}, false,
         failed + "Authgear's answer could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = c.refused && c.script.isEmpty() ? QStringLiteral("refresh-the-provider-does-not-know")
                                                                : peer.grant();
        keepRefreshToken(stored);
        settings.set(AccountStore::emailKey, QStringLiteral("rider@example.com"));
        if (!c.script.isEmpty()) {
            QJsonObject script = c.script;
            script["path"] = "/oauth2/token";
            peer.script(script);
        }
        auto store = makeStore(peerConfig(), AccountStore::Timing{.requestTimeoutMs = 500});
        ASSERT_EQ(store->state(), State::signedIn);
        const qsizetype apiCalls = requestLines().count("GET /api/me");
        testing_support::LogCapture capture(logging::LogLevel::Info);
        const auto answer = send(*store, "GET", "api/me");
        ASSERT_FALSE(answer);
        EXPECT_EQ(requestLines().count("GET /api/me"), apiCalls);
        QStringList renewals;
        for (const auto& record : capture.records()) {
            const QString message = QString::fromStdString(record.message);
            if (message.startsWith(failed)) renewals << message;
            if (!c.refused) {
                EXPECT_FALSE(message.contains("refused", Qt::CaseInsensitive)) << record.message;
            }
        }
        if (c.refused) {
            EXPECT_EQ(answer.error().description(), AccountTexts::signInExpired);
            EXPECT_EQ(store->state(), State::signedOut);
            EXPECT_EQ(keychainToken(), std::nullopt);
            EXPECT_FALSE(settings.contains(AccountStore::emailKey));
            EXPECT_TRUE(renewals.isEmpty());
            continue;
        }
        ASSERT_EQ(renewals.size(), 1) << renewals.join(" | ").toStdString();
        if (c.logged.isEmpty()) {
            EXPECT_GT(renewals[0].size(), failed.size()) << "the network's words are logged";
            EXPECT_FALSE(renewals[0].contains("Authgear")) << renewals[0].toStdString();
        } else {
            EXPECT_EQ(renewals[0], c.logged);
        }
        // Kept: the network is back for the next request, which refreshes with the same token.
        EXPECT_EQ(answer.error().description(), AccountTexts::stillSignedIn);
        EXPECT_EQ(store->state(), State::signedIn);
        EXPECT_EQ(keychainToken(), stored);
        EXPECT_TRUE(settings.contains(AccountStore::emailKey));
        const auto next = send(*store, "GET", "api/me");
        EXPECT_TRUE(next) << next.error().description().toStdString();
        EXPECT_EQ(store->state(), State::signedIn);
        EXPECT_EQ(requestLines().count("GET /api/me"), apiCalls + 1);
    }
}

// Wherever the provider's refusal of a refresh meets the sign-in (the launch's load, the load tried again after
// the provider was down at launch, the hourly reload, a job poll, another feature's request), the sign-in goes
// and the status line and the log say so, in place of whatever failure the status line showed.
TEST_F(AccountFixture, ARefusedSignInIsToldWhereverTheRefusalMeetsIt) {
    enum class Where { Launch, Retry, HourlyReload, JobPoll, Request };
    const struct {
        const char* name;
        Where where;
    } places[] = {{"the launch's load", Where::Launch},
                  {"the load tried again after a 503 at launch", Where::Retry},
                  {"the hourly reload", Where::HourlyReload},
                  {"a poll of the upload job", Where::JobPoll},
                  {"the territory board's load", Where::Request}};
    const struct {
        const char* name;
        QJsonObject answer;
    } refusals[] = {{"400 invalid_grant", {{"status", 400}, {"json", QJsonObject{{"error", "invalid_grant"}}}}},
                    {"401 invalid_client", {{"status", 401}, {"json", QJsonObject{{"error", "invalid_client"}}}}}};
    for (const auto& place : places) {
        for (const auto& refusal : refusals) {
            SCOPED_TRACE(std::string(place.name) + ", " + refusal.name);
            QJsonObject refuse = refusal.answer;
            refuse["path"] = "/oauth2/token";
            keepRefreshToken(peer.grant());
            testing_support::LogCapture capture(logging::LogLevel::Info);
            if (place.where == Where::Launch) peer.script(refuse);
            if (place.where == Where::Retry) {
                peer.script({{"path", "/oauth2/token"}, {"status", 503}});
                peer.script(refuse);
            }
            auto store = makeStore(peerConfig());
            scheduler.runDue();
            switch (place.where) {
            case Where::Launch: break;
            case Where::Retry:
                ASSERT_TRUE(spinUntil([&] { return store->status() == AccountTexts::stillSignedIn; }));
                scheduler.advance(15);
                break;
            case Where::HourlyReload:
                ASSERT_TRUE(spinUntil([&] { return store->hasUser(); }));
                peer.script(refuse);
                scheduler.advance(3600);  // the access token has expired by then: the reload renews it first
                break;
            case Where::JobPoll:
                ASSERT_TRUE(spinUntil([&] { return store->hasUser(); }));
                store->push(rideRecording(60, "w-1"));
                ASSERT_TRUE(spinUntil([&] { return !store->busy(); }));
                ASSERT_EQ(store->status(), AccountTexts::uploading);
                peer.expireAccessTokens();
                peer.script(refuse);
                scheduler.advance(3);
                break;
            case Where::Request:
                ASSERT_TRUE(spinUntil([&] { return store->hasUser(); }));
                peer.expireAccessTokens();
                peer.script(refuse);
                store->loadTerritory([](const AccountResult<std::optional<QByteArray>>&) {});
                break;
            }
            ASSERT_TRUE(spinUntil([&] { return store->state() == State::signedOut; }));
            EXPECT_EQ(store->status(), AccountTexts::signInExpired);
            EXPECT_FALSE(store->job());
            EXPECT_EQ(keychainToken(), std::nullopt);
            QStringList told;
            for (const auto& record : capture.records()) {
                if (record.target == "account") told << QString::fromStdString(record.message);
            }
            EXPECT_TRUE(told.contains(AccountTexts::signInExpired)) << told.join(" | ").toStdString();
        }
    }
}

TEST_F(AccountFixture, WithoutAStoredTokenARequestAsksForASignIn) {
    auto store = makeStore(peerConfig());
    const auto answer = send(*store, "GET", "api/me");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().description(), AccountTexts::signInNeeded);
    EXPECT_EQ(store->state(), State::signedOut);
    EXPECT_TRUE(requestLines().isEmpty());
}

TEST_F(AccountFixture, ClearingTheSessionLeavesNoTrace) {
    auto store = signedInStore();
    ASSERT_TRUE(keychainToken());
    settings.sync();
    ASSERT_TRUE(settings.contains(AccountStore::emailKey));

    store->clearSession();
    EXPECT_EQ(store->state(), State::signedOut);
    EXPECT_EQ(store->email(), QString());
    EXPECT_FALSE(store->hasUser());
    EXPECT_EQ(keychainToken(), std::nullopt);
    settings.sync();
    QFile file(settings.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("accountEmail"));
    // A later launch starts signed out.
    EXPECT_EQ(makeStore(peerConfig())->state(), State::signedOut);
}

TEST_F(AccountFixture, SigningOutDuringARefreshDoesNotBringTheSignInBack) {
    keepRefreshToken(peer.grant());
    auto store = makeStore(peerConfig());
    peer.script({{"path", "/oauth2/token"}, {"delay", 0.5}, {"status", 200},
                 {"json", QJsonObject{{"access_token", "late"}, {"refresh_token", "late-refresh"}, {"expires_in", 3600}}}});
    std::optional<AccountResult<QByteArray>> answer;
    store->send("GET", "api/me", std::nullopt, true, [&](AccountResult<QByteArray> a) { answer = std::move(a); });
    ASSERT_TRUE(spinUntil([&] { return requestLines().contains("POST /oauth2/token"); }));
    store->clearSession();
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error().description(), AccountTexts::signInNeeded);
    EXPECT_EQ(store->state(), State::signedOut);
    EXPECT_EQ(keychainToken(), std::nullopt);
}

// A keychain that refuses every write, as a system without a Secret Service does.
class RefusingSecrets final : public Secrets {
public:
    void read(const QString&, ReadDone done) override { done(std::nullopt); }
    void write(const QString&, const QString&, WriteDone done) override { done(5); }
    void remove(const QString&) override {}
};

TEST_F(AccountFixture, WithoutAKeychainTheTokenLastsThisRunAndTheFailureIsLogged) {
    RefusingSecrets refusing;
    auto store = makeStore(peerConfig(), refusing);
    testing_support::LogCapture capture;
    ASSERT_TRUE(tokenRequest(*store, codeExchange(authorizationCode(verifier), verifier)));
    bool logged = false;
    for (const auto& record : capture.records()) {
        if (record.target == "account" && record.message == "Keychain write failed (5)" &&
            record.level == logging::LogLevel::Error) {
            logged = true;
        }
    }
    EXPECT_TRUE(logged);

    clock.advance(3600);  // the access token expired: the refresh uses the token kept in memory
    ASSERT_TRUE(loadUser(*store));
    EXPECT_EQ(requestLines().count("POST /oauth2/token"), 2);
}

TEST_F(AccountFixture, TheSameTokenIsWrittenOnce) {
    class CountingSecrets final : public Secrets {
    public:
        void read(const QString&, ReadDone done) override { done(std::nullopt); }
        void write(const QString&, const QString&, WriteDone done) override {
            ++writes;
            done(0);
        }
        void remove(const QString&) override {}
        int writes = 0;
    } counting;
    RefreshTokenStore tokens(counting);
    tokens.write("r1");
    tokens.write("r1");
    EXPECT_EQ(counting.writes, 1);
    tokens.write("r2");
    EXPECT_EQ(counting.writes, 2);
}

}  // namespace
