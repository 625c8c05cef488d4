// The account's FTP and Strava operations against the service peer: saving a test's FTP, joining the Strava
// waitlist, connecting Strava through the server's connect page and the answer the browser hands back, and
// disconnecting it; every status word's text, and the failures with what each leaves in the status line.
#include "account_fixture.hpp"

#include "Account/AccountTexts.hpp"
#include "support/qt_printers.hpp"

namespace {

// Replaces the browser by one that records each address and reports whatever `opensPages` says at
// that moment, so a test can make it fail after the store exists. Operations run on after their
// call returns: `settle` waits for their end, `openConnectPage` for the point where the store
// waits for the browser's answer.
class StravaTest : public AccountFixture {
protected:
    StravaTest() {
        browser = [this](const QUrl& url, Opened done) {
            opened.append(url);
            done(opensPages);
        };
    }
    // Waits until no account operation runs.
    void settle(AccountStore& store) { ASSERT_TRUE(spinUntil([&] { return !store.busy(); })); }
    // Starts a connection and waits until the connect page was opened.
    void openConnectPage(AccountStore& store) {
        // The address of the page comes from the server, so the browser opens some time after the
        // call, while the status changes within it. Comparing with the count from before lets the
        // helper be used repeatedly in one test.
        const qsizetype before = opened.size();
        store.connectStrava();
        EXPECT_EQ(store.status(), AccountTexts::openingStrava);
        ASSERT_TRUE(spinUntil([&] { return opened.size() > before; }));
        EXPECT_TRUE(store.connectingStrava());
    }
    // Takes a count of requests noted earlier and gives those that came after it.
    QStringList since(qsizetype start) { return requestLines().mid(start); }

    QList<QUrl> opened;
    bool opensPages = true;
};

// Of the estimate, only the kind of test and the watts are sent; the other values stay out of the
// body. The text comparison also fixes the order of the two keys.
TEST_F(StravaTest, SavingAnFtpSendsTheTestsKindAndKeepsTheStatusMeanwhile) {
    auto store = signedInStore();
    const struct {
        plan::FtpTest test;
        std::int32_t watts;
        const char* body;
    } cases[] = {
        {plan::FtpTest::Ramp, 247, R"({"watts":247,"test":"ramp"})"},
        {plan::FtpTest::TwentyMinute, 262, R"({"watts":262,"test":"twentyMinute"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Puts a known text into the status line, to show that saving has no progress text: the
        // text stays until the outcome replaces it.
        store->run(std::nullopt, [](AccountStore::Finish finish) { finish(QStringLiteral("Earlier text")); });
        store->saveFtp(recording::FtpEstimate{c.test, c.watts, 300.0, 60, 0.75});
        EXPECT_TRUE(store->busy());
        EXPECT_EQ(store->status(), "Earlier text");
        settle(*store);
        EXPECT_EQ(store->status(), AccountTexts::ftpSaved(c.watts));
        const QJsonObject sent = peer.requests().last().toObject();
        EXPECT_EQ(sent["method"].toString() + u' ' + sent["path"].toString(), "PUT /api/me/ftp");
        EXPECT_EQ(sent["body"].toString(), c.body);
        // The last request is still the PUT, so the new FTP reached the user record without a
        // reload.
        ASSERT_TRUE(store->user() && store->user()->ftp);
        EXPECT_EQ(store->user()->ftp->watts, c.watts);
    }
    EXPECT_EQ(AccountTexts::ftpSaved(247), "FTP 247 W saved to your account");
}

// User records are ordered by when their request was sent, not by when the answer came. The GET is
// sent first and answered a second later without an FTP; the PUT is sent second and answered first
// with 124 W. Taking the late answer would lose the saved FTP.
TEST_F(StravaTest, AUserAnswerNeverReplacesOneFromALaterRequest) {
    keepRefreshToken(peer.grant());
    auto store = makeStore(peerConfig());
    // A reload of the user goes out first; its answer, the user as the server knew it then, comes back last.
    peer.script({{"method", "GET"}, {"path", "/api/me"}, {"delay", 1.0},
                 {"json", QJsonObject{{"user", QJsonObject{{"id", "user-1"}, {"strava", QJsonObject{{"connected", false}}}}}}}});
    std::optional<AccountResult<Unit>> reloaded;
    store->loadUser([&](AccountResult<Unit> result) { reloaded = result; });
    store->saveFtp(recording::FtpEstimate{plan::FtpTest::Ramp, 124, 165.0, 60, 0.75});
    ASSERT_TRUE(spinUntil([&] { return reloaded.has_value() && !store->busy(); }));
    // The outdated load still reports success to its caller, though its record was not used.
    EXPECT_TRUE(*reloaded);
    // The first request is left out: it is the token refresh, which the GET and the PUT share.
    EXPECT_EQ(requestLines().mid(1), (QStringList{"GET /api/me", "PUT /api/me/ftp"}));
    EXPECT_EQ(store->status(), AccountTexts::ftpSaved(124));
    ASSERT_TRUE(store->user() && store->user()->ftp) << "the saved FTP was replaced by an older answer";
    EXPECT_EQ(store->user()->ftp->watts, 124);

    // An answer to a later request still replaces an earlier one.
    ASSERT_TRUE(loadUser(*store));
    // This load was sent after the PUT, so its record is taken. It holds 124 W as well, since the
    // peer stored the FTP.
    EXPECT_EQ(store->user()->ftp->watts, 124);
}

TEST_F(StravaTest, JoiningTheWaitlistSendsTheAddressEvenWhenEmpty) {
    // The address is removed from the settings and the provider gives none, so the store has no
    // address. The request must still have the `email` key, with an empty string.
    settings.remove(AccountStore::emailKey);
    keepRefreshToken(peer.grant());
    peer.configure({{"email", QJsonValue::Null}});
    auto store = makeStore(peerConfig());
    ASSERT_EQ(store->email(), QString());
    store->joinStravaWaitlist();
    EXPECT_EQ(store->status(), "Joining the waitlist…");
    settle(*store);
    EXPECT_EQ(store->status(), "You're on the Strava waitlist; we'll email you when a spot opens");
    EXPECT_EQ(peer.requests().last()["body"].toString(), R"({"email":""})");
    EXPECT_TRUE(store->stravaWaitlisted());
}

// Words the store does not know give the general failure text and are never shown themselves. The
// match is exact, so "Connected" is unknown. Of several `status` items the first counts: `denied`
// then `connected` means declined, and an empty one before `connected` means failure.
TEST_F(StravaTest, EveryStatusWordGivesItsTextAfterTheUserIsReloaded) {
    auto store = signedInStore();
    const struct {
        const char* callback;
        const char* text;
    } cases[] = {
        {"pedalwick://strava?status=connected", "Strava connected"},
        {"pedalwick://strava?status=denied", "Strava access was declined"},
        {"pedalwick://strava?status=missing_scope", "Allow \"upload activities\" on Strava's page to connect"},
        {"pedalwick://strava?status=athlete_in_use", "That Strava account is linked to another PedalWick account"},
        {"pedalwick://strava?status=expired", "The Strava page timed out; try again"},
        {"pedalwick://strava?status=error", "Strava could not be connected"},
        {"pedalwick://strava?status=Connected", "Strava could not be connected"},
        {"pedalwick://strava?status=denied&status=connected", "Strava access was declined"},
        {"pedalwick://strava?status=&status=connected", "Strava could not be connected"},
        {"pedalwick://strava?state=connected", "Strava could not be connected"},
        {"pedalwick://strava", "Strava could not be connected"},
        {"pedalwick://strava?status=%3Cb%3Econnected%3C%2Fb%3E", "Strava could not be connected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callback);
        openConnectPage(*store);
        EXPECT_EQ(opened.last(), peer.url(QStringLiteral("/strava/authorize")));
        // Counted after the page has opened, so the POST that asked for its address is left out.
        // What remains is the reload of the user, which takes place whatever the word says.
        const qsizetype start = requestLines().size();
        EXPECT_TRUE(store->receiveCallback(QUrl(QString::fromLatin1(c.callback))));
        settle(*store);
        EXPECT_EQ(store->status(), c.text);
        EXPECT_EQ(since(start), QStringList{"GET /api/me"});
        EXPECT_FALSE(store->connectingStrava());
    }
}

// What follows depends on how far the server got. An address that was read but may not be opened,
// such as a relative one or a `file:` one, ends the attempt without a reload. A refusal or an
// answer without `url` reloads the user first, and the failure's text is shown after that.
TEST_F(StravaTest, ConnectFailuresAndWhatEachLeaves) {
    auto store = signedInStore();
    const struct {
        const char* name;
        QJsonObject answer;  // of POST /api/strava/connect
        QString text;
        bool reloaded;  // the user was loaded again before the failure showed
    } cases[] = {
        {"empty url", {{"json", QJsonObject{{"url", ""}}}}, AccountTexts::badConnectUrl, false},
        {"relative url", {{"json", QJsonObject{{"url", "/strava/authorize"}}}}, AccountTexts::badConnectUrl, false},
        {"plain http elsewhere", {{"json", QJsonObject{{"url", "http://strava.example/authorize"}}}}, AccountTexts::badConnectUrl, false},
        {"another scheme", {{"json", QJsonObject{{"url", "file:///etc/passwd"}}}}, AccountTexts::badConnectUrl, false},
        {"javascript", {{"json", QJsonObject{{"url", "javascript:alert(1)"}}}}, AccountTexts::badConnectUrl, false},
        {"refused", {{"status", 409}, {"json", QJsonObject{{"message", "Strava is <i>resting</i>"}}}}, "Strava is <i>resting</i>", true},
        {"no url", {{"json", QJsonObject{}}}, AccountTexts::unreadableAnswer("url is missing"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject script = c.answer;
        script["method"] = "POST";
        script["path"] = "/api/strava/connect";
        peer.script(script);
        const qsizetype start = requestLines().size();
        // Pages are counted as well as requests: an unusable address must never reach the browser.
        const qsizetype pages = opened.size();
        store->connectStrava();
        settle(*store);
        EXPECT_EQ(store->status(), c.text);
        EXPECT_EQ(since(start), c.reloaded ? (QStringList{"POST /api/strava/connect", "GET /api/me"})
                                           : QStringList{"POST /api/strava/connect"});
        EXPECT_EQ(opened.size(), pages);  // no page was opened
    }

    // Now the server's answer is good and the browser fails. The connection ends there instead of
    // waiting for an answer from a page nobody sees.
    opensPages = false;
    store->connectStrava();
    settle(*store);
    EXPECT_EQ(store->status(), AccountTexts::signInWindowFailed);
    EXPECT_FALSE(store->connectingStrava());
}

// Cancelling takes effect within the call, so nothing is waited for. A wait that runs out empties
// the status; signing out puts its own text there, and the end of the connection must not
// overwrite it.
TEST_F(StravaTest, ACancelledConnectionClearsTheStatusWithoutAReload) {
    const struct {
        const char* name;
        std::function<void(AccountStore&)> cancel;
        QString status;
    } cases[] = {
        {"the wait runs out", [this](AccountStore&) { scheduler.advance(AccountStore::Timing{}.signInWaitSeconds); }, {}},
        {"signing out", [](AccountStore& s) { s.signOut(); }, AccountTexts::signedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = signedInStore();
        openConnectPage(*store);
        const qsizetype start = requestLines().size();
        c.cancel(*store);
        EXPECT_FALSE(store->busy());
        EXPECT_FALSE(store->connectingStrava());
        EXPECT_EQ(store->status(), c.status);
        // Only the reload is ruled out, not other requests, because signing out sends its
        // revocation.
        EXPECT_FALSE(since(start).contains("GET /api/me"));
    }

    // Pressing the key again ends the waiting connection and opens the page anew; the late answer of the
    // first page ends the second.
    auto store = signedInStore();
    // The cases above left their pages in the list, and the count below is about the next two
    // only.
    opened.clear();
    openConnectPage(*store);
    openConnectPage(*store);
    ASSERT_EQ(opened.size(), 2);
    // Both pages have the same address, and the answer carries nothing that tells them apart. This
    // differs from the sign-in, where the state lets a late answer be dropped.
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_TRUE(store->busy());
    EXPECT_EQ(store->status(), AccountTexts::openingStrava);
    store->receiveCallback(QUrl(QStringLiteral("pedalwick://strava?status=connected")));
    settle(*store);
    EXPECT_EQ(store->status(), "Strava connected");
    // An answer nobody waits for changes nothing.
    EXPECT_TRUE(store->receiveCallback(QUrl(QStringLiteral("pedalwick://strava?status=denied"))));
    // The answer was taken, hence `true`, but with no connection waiting the earlier text stays.
    EXPECT_EQ(store->status(), "Strava connected");
}

// Disconnecting is a DELETE followed by a reload, and success is reported only when both worked.
// The link disappears from the store through the reloaded record.
TEST_F(StravaTest, DisconnectingReloadsTheUserAndReportsAFailedReload) {
    peer.configure({{"user", QJsonObject{{"id", "u"}, {"strava", QJsonObject{{"connected", true}, {"athleteName", "Ada"}}}}}});
    auto store = signedInStore();
    ASSERT_TRUE(store->stravaConnected());
    store->disconnectStrava();
    EXPECT_EQ(store->status(), "Disconnecting Strava…");
    settle(*store);
    EXPECT_EQ(store->status(), "Strava disconnected");
    EXPECT_FALSE(store->stravaConnected());

    // The DELETE succeeds, the reload meets a dropped connection: the network's text, not success.
    peer.script({{"method", "GET"}, {"path", "/api/me"}, {"drop", true}, {"times", 2}});
    store->disconnectStrava();
    settle(*store);
    // The wording is the network's own, so the check is just that it is neither empty nor the
    // success text.
    EXPECT_NE(store->status(), "Strava disconnected");
    EXPECT_FALSE(store->status().isEmpty());

    peer.script({{"method", "DELETE"}, {"path", "/api/strava"}, {"status", 500}});
    const qsizetype start = requestLines().size();
    store->disconnectStrava();
    settle(*store);
    EXPECT_EQ(store->status(), AccountTexts::serverAnswered(500));
    // A refused DELETE ends the operation at once. Unlike a refused connection, it does not reload
    // the user.
    EXPECT_EQ(since(start), QStringList{"DELETE /api/strava"});
}

}  // namespace
