// The account popover's rows and status line follow the store: the signed-in box before and after the user
// record arrives (also late, after a failed load), the Strava and FTP rows for the records the server sends,
// the delete question.
#include "account_fixture.hpp"

#include "Account/AccountTexts.hpp"
#include "Popovers/AccountPopover.hpp"
#include "support/qt_printers.hpp"

namespace {

TEST_F(AccountFixture, PopoverRowsFollowTheUserRecord) {
    struct Case {
        const char* name;
        QJsonObject user;
        QString strava;
        QString ftp;
    };
    const QJsonObject stravaOff{{"connected", false}};
    const std::vector<Case> cases{
        {"nothing known", {{"id", "u"}, {"strava", stravaOff}}, "not connected", "no test yet"},
        {"connected, no name", {{"id", "u"}, {"strava", QJsonObject{{"connected", true}}}}, "connected", "no test yet"},
        {"connected, named, ramp",
         {{"id", "u"},
          {"strava", QJsonObject{{"connected", true}, {"athleteName", "Ada <b>Rider</b>"}}},
          {"ftp", QJsonObject{{"watts", 250}, {"test", "ramp"}}}},
         "Ada <b>Rider</b>",
         "250 W · ramp test"},
        {"twenty minutes", {{"id", "u"}, {"strava", stravaOff}, {"ftp", QJsonObject{{"watts", 250}, {"test", "twentyMinute"}}}},
         "not connected", "250 W · 20-min test"},
        {"another test", {{"id", "u"}, {"strava", stravaOff}, {"ftp", QJsonObject{{"watts", 199}, {"test", "lab"}}}},
         "not connected", "199 W · 20-min test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.configure({{"user", c.user}});
        auto store = signedInStore();
        AccountPopover popover(*store);
        EXPECT_TRUE(popover.signedIn());
        EXPECT_EQ(popover.signedInRow(), "rider@example.com");
        EXPECT_EQ(popover.stravaRow(), c.strava);
        EXPECT_EQ(popover.ftpRow(), c.ftp);
        EXPECT_EQ(popover.stravaConnected(), c.strava != "not connected");
    }
}

// Until the user has loaded nothing is known of the account's Strava link or FTP: the rows say so, also while
// the load fails, and no Strava key is offered.
TEST_F(AccountFixture, PopoverBeforeTheUserArrivesAndAfterSignOut) {
    keepRefreshToken(peer.grant());
    settings.remove(AccountStore::emailKey);
    peer.script({{"path", "/oauth2/token"}, {"status", 503}});  // the provider is down at launch
    auto store = makeStore(peerConfig());
    AccountPopover popover(*store);
    const auto expectLoading = [&] {
        EXPECT_TRUE(popover.signedIn());
        EXPECT_TRUE(popover.loadingUser());
        EXPECT_EQ(popover.signedInRow(), "yes");
        EXPECT_EQ(popover.stravaRow(), "loading…");
        EXPECT_EQ(popover.ftpRow(), "loading…");
    };
    expectLoading();
    EXPECT_EQ(popover.statusLine(), QString());
    scheduler.runDue();  // the start-up reload, which fails
    ASSERT_TRUE(spinUntil([&] { return !store->status().isEmpty(); }));
    expectLoading();
    EXPECT_EQ(popover.statusLine(), "CAN'T REACH PEDALWICK; YOU'RE STILL SIGNED IN");

    scheduler.advance(15);  // tried again, with the provider back
    ASSERT_TRUE(spinUntil([&] { return store->hasUser(); }));
    EXPECT_FALSE(popover.loadingUser());
    EXPECT_EQ(popover.stravaRow(), "not connected");
    EXPECT_EQ(popover.ftpRow(), "no test yet");

    popover.signOut();
    EXPECT_FALSE(popover.signedIn());
    EXPECT_FALSE(popover.loadingUser());
    EXPECT_EQ(popover.statusLine(), "SIGNED OUT");
}

TEST_F(AccountFixture, PopoverDeletesOnlyWhenTheQuestionIsAnsweredDelete) {
    auto store = signedInStore();
    AccountPopover popover(*store);
    popover.askDelete();
    EXPECT_TRUE(popover.askingDelete());
    popover.answerDelete(false);
    EXPECT_FALSE(popover.askingDelete());
    EXPECT_EQ(store->status(), QString());
    EXPECT_FALSE(requestLines().contains("DELETE /api/me"));

    popover.askDelete();
    popover.answerDelete(true);
    ASSERT_TRUE(spinUntil([&] { return !store->busy(); }));
    EXPECT_EQ(store->status(), AccountTexts::deleted);
    EXPECT_FALSE(popover.signedIn());
}

}  // namespace
