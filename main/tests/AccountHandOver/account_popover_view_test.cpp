// The account popover as the window shows it: signed out with its sign-in key, signed in with Strava connected
// and an FTP, and without a configuration. With PEDALWICK_SHOT_DIR set, each is saved there as a PNG.
#include <QNetworkAccessManager>
#include <QTest>
#include <QTemporaryDir>

#include "Account/AccountStore.hpp"
#include "Popovers/AccountPopover.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Secrets.hpp"
#include "Support/Settings.hpp"
#include "support/memory_secrets.hpp"
#include "support/qml_window_fixture.hpp"
#include "support/service_peer.hpp"

namespace {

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
    QTest::qWait(20);
    EXPECT_TRUE(shown("signInKey"));
    EXPECT_TRUE(shown("statusLine"));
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
    EXPECT_TRUE(shown("connectStravaKey"));  // before the user record arrives
    scheduler.runDue();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("joinStravaWaitlistKey"); }, 20'000));

    click(item("joinStravaWaitlistKey"));
    EXPECT_EQ(store->status(), "Joining the waitlist…");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("stravaWaitlistedLine"); }, 20'000));
    EXPECT_FALSE(store->busy());

    peer.configure({{"user", QJsonObject{{"id", "u"}, {"strava", QJsonObject{{"connected", false}}}}}});
    store->loadUser([](AccountResult<Unit>) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("connectStravaKey"); }, 20'000));
    // The click waits a moment for the views, in which the server's answer may already have come.
    QStringList statuses;
    QObject::connect(store.get(), &AccountStore::statusTextChanged, [&] { statuses << store->status(); });
    click(item("connectStravaKey"));
    // This window has no browser to open the page in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->busy(); }, 20'000));
    EXPECT_EQ(statuses, (QStringList{"Opening Strava…", "Could not open the sign-in window"}));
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
