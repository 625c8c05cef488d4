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
#include "support/qml_window_fixture.hpp"
#include "support/service_peer.hpp"

namespace {

// The refresh token in memory only: these views need no keychain.
class MemorySecrets final : public Secrets {
public:
    std::optional<QString> read(const QString& key) override { return values.value(key); }
    void write(const QString& key, const QString& value, WriteDone done) override {
        values[key] = value;
        done(0);
    }
    void remove(const QString& key) override { values.remove(key); }
    QMap<QString, std::optional<QString>> values;
};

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
    peer.configure({{"user", QJsonObject{{"id", "u"},
                                         {"strava", QJsonObject{{"connected", true}, {"athleteName", "Ada <b>Rider</b>"}}},
                                         {"ftp", QJsonObject{{"watts", 250}, {"test", "ramp"}}}}}});
    secrets.values[QString::fromLatin1(RefreshTokenStore::account)] = peer.grant();
    auto store = makeStore(peerConfig());
    scheduler.runDue();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->hasUser(); }, 20'000));
    AccountPopover popover(*store);
    showPopover(popover);
    EXPECT_TRUE(shown("accountBox"));
    EXPECT_TRUE(shown("accountKeys"));
    EXPECT_FALSE(shown("signInKey"));
    shoot("account-popover-signed-in");

    popover.signOut();
    QTest::qWait(20);
    EXPECT_TRUE(shown("signInKey"));
    EXPECT_TRUE(shown("statusLine"));
    shoot("account-popover-signed-out-status");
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
