// The account popover as the window shows it: signed out with its sign-in key, signed in with Strava connected
// and an FTP, signed in while the user has not loaded, and without a configuration. With PEDALWICK_SHOT_DIR
// set, each is saved there as a PNG.
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include "Account/AccountStore.hpp"
#include "Account/AccountTexts.hpp"
#include "Popovers/AccountPopover.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Secrets.hpp"
#include "Support/Settings.hpp"
#include "support/barrier.hpp"
#include "support/find_item.hpp"
#include "support/memory_secrets.hpp"
#include "support/pixels.hpp"
#include "support/qml_window_fixture.hpp"
#include "support/service_peer.hpp"

namespace {

// The face of the Strava connect key: Strava's orange (#FC5200) at 0.85 over the popover's ground.
constexpr QRgb stravaOrange = qRgb(0xD7, 0x46, 0x04);

class AccountPopoverViewTest : public QmlWindowTest {
protected:
    std::unique_ptr<AccountStore> makeStore(std::optional<AccountConfig> config) {
        return std::make_unique<AccountStore>(
            std::move(config), AccountStore::Services{settings, secrets, scheduler, clock, HttpClient(session)},
            AccountStore::Timing{});
    }
    AccountConfig peerConfig() const {
        return AccountConfig{peer.url("/"), QStringLiteral("pedalwick-test-client"), peer.url("/")};
    }
    void showPopover(AccountPopover& popover) {
        show(R"(
            PixelBox {
                x: 20; y: 20
                fill: Theme.voidColor
                AccountPopoverView { objectName: "popover"; model: root.model }
            }
            property AccountPopover model
        )", 480, 400, {{"model", QVariant::fromValue(&popover)}});
    }
    bool shown(const char* name) { return item(QString::fromLatin1(name))->isVisible(); }
    // The texts of the signed-in box, label and value of each row in turn.
    QStringList boxTexts() { return visibleTexts(item(QStringLiteral("accountBox"))); }
    // A store signed in as the peer's `user`, that user loaded.
    std::unique_ptr<AccountStore> signedInAs(const QJsonObject& user) {
        peer.configure({{"user", user}});
        secrets.values[QString::fromLatin1(RefreshTokenStore::account)] = peer.grant();
        auto store = makeStore(peerConfig());
        scheduler.runDue();
        EXPECT_TRUE(QTest::qWaitFor([&] { return store->hasUser(); }, 20'000));  // only the checks after it count
        return store;
    }

    ServicePeer peer;
    QTemporaryDir folder;
    Settings settings{folder.filePath(QStringLiteral("settings.ini"))};
    MemorySecrets secrets;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    QNetworkAccessManager session;
};

TEST_F(AccountPopoverViewTest, SignedOutOffersTheSignInKey) {
    auto store = makeStore(peerConfig());
    AccountPopover popover(*store);
    showPopover(popover);
    EXPECT_TRUE(shown("signInKey"));
    EXPECT_TRUE(shown("signInLine"));
    EXPECT_FALSE(shown("accountBox"));
    EXPECT_FALSE(shown("notConfiguredLine"));
    EXPECT_FALSE(shown("statusLine"));
    shoot("account-popover-signed-out");
}

TEST_F(AccountPopoverViewTest, SignedInShowsTheBoxWithStravaAndFtp) {
    auto store = signedInAs({{"id", "u"},
                             {"strava", QJsonObject{{"connected", true}, {"athleteName", "Ada <b>Rider</b>"}}},
                             {"ftp", QJsonObject{{"watts", 250}, {"test", "ramp"}}}});
    AccountPopover popover(*store);
    showPopover(popover);
    EXPECT_TRUE(shown("accountBox"));
    EXPECT_TRUE(shown("accountKeys"));
    EXPECT_TRUE(shown("disconnectStravaKey"));
    EXPECT_FALSE(shown("stravaConnectKey"));
    EXPECT_FALSE(shown("signInKey"));
    shoot("account-popover-signed-in");

    popover.signOut();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("signInKey"); })) << "signed out, the sign-in key shows";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("statusLine"); })) << "and the status line";
    shoot("account-popover-signed-out-status");
}

TEST_F(AccountPopoverViewTest, WhileTheKeyringIsCheckedItsLineStandsInPlaceOfTheBody) {
    secrets.holdReads = true;
    secrets.values[QString::fromLatin1(RefreshTokenStore::account)] = peer.grant();
    auto store = makeStore(peerConfig());
    AccountPopover popover(*store);
    showPopover(popover);
    EXPECT_TRUE(shown("checkingKeyringLine"));
    EXPECT_EQ(item(QStringLiteral("checkingKeyringLine"))->property("text").toString(), "CHECKING THE KEYRING…");
    for (const char* body : {"notConfiguredLine", "signInLine", "signInKey", "accountBox", "stravaKeys", "accountKeys"}) {
        EXPECT_FALSE(shown(body)) << body;
    }
    shoot("account-popover-checking-keyring");

    secrets.answerHeldReads();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("accountBox"); }, 5'000));
    EXPECT_FALSE(shown("checkingKeyringLine"));
}

TEST_F(AccountPopoverViewTest, TheStravaKeyShowsTheWaitlistLineTheWaitlistKeyOrTheConnectButton) {
    const struct {
        const char* name;
        QJsonObject strava;
        const char* shownItem;
    } cases[] = {
        {"waitlisted and full", {{"connected", false}, {"waitlisted", true}, {"full", true}}, "stravaWaitlistedLine"},
        {"full", {{"connected", false}, {"full", true}}, "joinStravaWaitlistKey"},
        {"neither", {{"connected", false}, {"full", false}, {"waitlisted", false}}, "connectStravaKey"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = signedInAs({{"id", "u"}, {"strava", c.strava}});
        AccountPopover popover(*store);
        showPopover(popover);
        EXPECT_TRUE(shown("stravaConnectKey"));
        EXPECT_FALSE(shown("disconnectStravaKey"));
        for (const char* face : {"stravaWaitlistedLine", "joinStravaWaitlistKey", "connectStravaKey"}) {
            EXPECT_EQ(shown(face), std::string(face) == c.shownItem) << face;
        }
        shoot(QStringLiteral("account-popover-strava-") + QString::fromLatin1(c.shownItem));
    }
}

TEST_F(AccountPopoverViewTest, TheStravaKeysStartTheirOperationsAndTheKeyRedrawsWithTheUser) {
    peer.configure({{"user", QJsonObject{{"id", "u"}, {"strava", QJsonObject{{"connected", false}, {"full", true}}}}}});
    secrets.values[QString::fromLatin1(RefreshTokenStore::account)] = peer.grant();
    auto store = makeStore(peerConfig());
    AccountPopover popover(*store);
    showPopover(popover);
    EXPECT_FALSE(shown("stravaKeys")) << "no Strava key before the user record arrives";
    scheduler.runDue();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("joinStravaWaitlistKey"); }, 20'000));
    // The keys' row has just come into view: it has its place once a frame has been drawn.
    QSignalSpy drawn(window.get(), &QQuickWindow::frameSwapped);
    window->update();
    ASSERT_TRUE(drawn.wait(5'000));

    // The click waits a moment for the views, in which the server's answer may already have come.
    QStringList statuses;
    QObject::connect(store.get(), &AccountStore::statusTextChanged, [&] { statuses << store->status(); });
    click(item("joinStravaWaitlistKey"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("stravaWaitlistedLine"); }, 20'000));
    EXPECT_FALSE(store->busy());
    EXPECT_EQ(statuses, (QStringList{"Joining the waitlist…", AccountTexts::waitlistJoined}));

    peer.configure({{"user", QJsonObject{{"id", "u"}, {"strava", QJsonObject{{"connected", false}}}}}});
    store->loadUser([](AccountResult<Unit>) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("connectStravaKey"); }, 20'000));
    statuses.clear();
    click(item("connectStravaKey"));
    // This window has no browser to open the page in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->busy(); }, 20'000));
    EXPECT_EQ(statuses, (QStringList{"Opening Strava…", "Could not open the sign-in window"}));
}

// Until the user has loaded, the Strava and FTP rows say "loading…" and no Strava key shows, also while the
// load fails: the launch meets the identity provider down. Once it is back the user loads, and the rows and the
// key follow it.
TEST_F(AccountPopoverViewTest, UntilTheUserHasLoadedTheRowsSayLoadingAndNoStravaKeyShows) {
    peer.configure({{"user", QJsonObject{{"id", "u"}, {"strava", QJsonObject{{"connected", false}}}}}});
    peer.script({{"path", "/oauth2/token"}, {"status", 503}, {"times", 100}});
    secrets.values[QString::fromLatin1(RefreshTokenStore::account)] = peer.grant();
    auto store = makeStore(peerConfig());
    AccountPopover popover(*store);
    showPopover(popover);
    scheduler.runDue();  // the start-up reload
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("statusLine"); }, 20'000));
    EXPECT_EQ(boxTexts(), (QStringList{"SIGNED IN", "yes", "STRAVA", "loading…", "FTP", "loading…"}));
    EXPECT_FALSE(shown("stravaKeys"));
    EXPECT_TRUE(shown("accountKeys"));
    EXPECT_EQ(item(QStringLiteral("statusLine"))->property("text").toString(),
              "CAN'T REACH PEDALWICK; YOU'RE STILL SIGNED IN");
    ASSERT_TRUE(frameDrawn(*window));
    EXPECT_EQ(pixelsOfColour(shoot("account-popover-loading"), sceneRect(item("popover")), stravaOrange), 0)
        << "a Strava key is drawn";

    peer.unscript("/oauth2/token");
    scheduler.advance(15);  // tried again
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("stravaKeys"); }, 20'000));
    EXPECT_EQ(boxTexts(), (QStringList{"SIGNED IN", "rider@example.com", "STRAVA", "not connected", "FTP", "no test yet"}));
    EXPECT_TRUE(shown("connectStravaKey"));
    EXPECT_FALSE(shown("statusLine")) << "the launch's failure is over";
    ASSERT_TRUE(frameDrawn(*window));
    EXPECT_GT(pixelsOfColour(shoot("account-popover-loaded"), sceneRect(item("popover")), stravaOrange), 50);
}

TEST_F(AccountPopoverViewTest, WithoutConfigurationOnlyTheLineNamingTheFile) {
    auto store = makeStore(std::nullopt);
    AccountPopover popover(*store);
    showPopover(popover);
    EXPECT_TRUE(shown("notConfiguredLine"));
    EXPECT_FALSE(shown("signInKey"));
    EXPECT_FALSE(shown("accountBox"));
    shoot("account-popover-not-configured");
}

}  // namespace
