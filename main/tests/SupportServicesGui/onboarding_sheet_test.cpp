// The setup sheet in the real main window: walked from the welcome to "Start training", reopened from the Help
// menu, kept through Escape. Pictures of every page go to PEDALWICK_SHOT_DIR.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QTest>

#include "../Window/window_harness.hpp"
#include "Account/AccountStore.hpp"
#include "Account/RefreshTokenStore.hpp"
#include "Onboarding/OnboardingFlow.hpp"
#include "support/http_peer.hpp"
#include "support/log_capture.hpp"
#include "support/memory_secrets.hpp"
#include "support/qml_window_fixture.hpp"
#include "support/service_peer.hpp"

namespace {

struct OnboardingSheetTest : QmlWindowTest {
    WindowHarness h{false, WindowHarness::Radio::simulated};
    testing_support::LogCapture logs{logging::LogLevel::Info};

    void SetUp() override {
        showModuleFile(QStringLiteral("Main.qml"),
                       {{"view", QVariant::fromValue(h.view.get())}, {"help", QVariant::fromValue(&h.help)}});
    }
    OnboardingFlow& flow() { return *h.view->onboarding(); }
    QString chipColour(int index) {
        QQuickItem* chip = item(QStringLiteral("stepChip%1").arg(index));
        return chip ? chip->property("color").value<QColor>().name(QColor::HexArgb) : QString();
    }
    void forward() { click(item(QStringLiteral("onboardingForward"))); }
    bool sheetShown() { return item(QStringLiteral("onboardingSheet"))->isVisible(); }
    std::vector<std::string> acknowledgements() {
        std::vector<std::string> found;
        for (const auto& m : logs.messages()) {
            if (m.rfind("Safety notice accepted", 0) == 0) found.push_back(m);
        }
        return found;
    }
};

TEST_F(OnboardingSheetTest, TheSetupIsWalkedToTheEndAndOnlyTheSafetyStepHoldsTheUserBack) {
    ASSERT_TRUE(sheetShown());
    EXPECT_EQ(flow().step(), OnboardingFlow::Welcome);
    EXPECT_FALSE(item(QStringLiteral("onboardingBack"))->isVisible());
    EXPECT_EQ(flow().forwardTitle(), QStringLiteral("Get started"));
    shootAtDefaultAndMinimum(QStringLiteral("onboarding-1-welcome"));
    QTest::keyClick(window.get(), Qt::Key_Escape);  // nothing dismisses the sheet
    EXPECT_TRUE(sheetShown());

    forward();
    ASSERT_EQ(flow().step(), OnboardingFlow::Safety);
    EXPECT_DOUBLE_EQ(item(QStringLiteral("onboardingForward"))->opacity(), 0.5);
    shootAtDefaultAndMinimum(QStringLiteral("onboarding-2-safety"));
    forward();  // without the tick: nothing
    EXPECT_EQ(flow().step(), OnboardingFlow::Safety);
    EXPECT_TRUE(acknowledgements().empty());
    click(item(QStringLiteral("safetyAccepted")));
    EXPECT_TRUE(flow().safetyAccepted());
    EXPECT_DOUBLE_EQ(item(QStringLiteral("onboardingForward"))->opacity(), 1.0);
    forward();
    ASSERT_EQ(flow().step(), OnboardingFlow::Devices);
    // Back and "I understand" again: the tick was kept, and a second entry is logged.
    click(item(QStringLiteral("onboardingBack")));
    EXPECT_EQ(flow().step(), OnboardingFlow::Safety);
    forward();
    EXPECT_EQ(acknowledgements(), (std::vector<std::string>{"Safety notice accepted (v1)", "Safety notice accepted (v1)"}));

    // Devices: nothing connected yet reads "Skip for now"; a connection started reads "Next".
    EXPECT_EQ(flow().forwardTitle(), QStringLiteral("Skip for now"));
    EXPECT_FALSE(flow().forwardTinted());
    click(item(QStringLiteral("scanKey")));
    h.scheduler.advance(3);
    QTest::qWait(50);
    ASSERT_FALSE(h.sensors->peripherals().isEmpty());
    EXPECT_FALSE(item(QStringLiteral("lookingForDevices"))->isVisible());
    const DeviceId first = h.sensors->peripherals().first().id;
    h.sensors->connectDevice(first);
    QTest::qWait(20);
    EXPECT_EQ(flow().forwardTitle(), QStringLiteral("Next"));
    EXPECT_TRUE(flow().forwardTinted());
    h.scheduler.advance(2);
    QTest::qWait(50);
    shootAtDefaultAndMinimum(QStringLiteral("onboarding-3-devices"));
    click(item(QStringLiteral("allDevicesKey")));
    EXPECT_TRUE(h.view->showAllDevices());
    click(item(QStringLiteral("allDevicesKey")));
    EXPECT_FALSE(h.view->showAllDevices());

    forward();
    ASSERT_EQ(flow().step(), OnboardingFlow::Account);
    EXPECT_EQ(chipColour(0), QStringLiteral("#00000000"));
    EXPECT_EQ(chipColour(3), QColor(0x7C, 0xFF, 0x3B).name(QColor::HexArgb));  // STRAVA current, on lime
    EXPECT_EQ(flow().forwardTitle(), QStringLiteral("Skip for now"));
    EXPECT_FALSE(item(QStringLiteral("setupSignIn"))->isVisible());  // no account configuration here
    shootAtDefaultAndMinimum(QStringLiteral("onboarding-4-account"));

    forward();
    ASSERT_EQ(flow().step(), OnboardingFlow::Units);
    EXPECT_EQ(flow().forwardTitle(), QStringLiteral("Start training"));
    click(item(QStringLiteral("kilometersKey")));
    EXPECT_TRUE(h.settings.value(SettingKey<bool>{QStringLiteral("distanceUnitKm"), false}));
    click(item(QStringLiteral("shareUsage")));
    EXPECT_EQ(h.services.calls.back(), "sharing on");
    shootAtDefaultAndMinimum(QStringLiteral("onboarding-5-units"));

    forward();
    EXPECT_EQ(h.settings.value(SettingKey<qint64>{OnboardingFlow::completedKey, 0}), 1);
    QTest::qWait(20);
    EXPECT_FALSE(sheetShown());
    EXPECT_EQ(h.services.calls.back(), "onboarding units finished");
}

TEST_F(OnboardingSheetTest, SetupAndSafetyReopensTheSheetFromTheStartAndTheMinimumWindowHoldsIt) {
    forward();
    click(item(QStringLiteral("safetyAccepted")));
    forward();
    forward();
    forward();
    forward();
    ASSERT_FALSE(sheetShown());
    h.help.reopenSetup();
    QTest::qWait(20);
    ASSERT_TRUE(sheetShown());
    EXPECT_EQ(flow().step(), OnboardingFlow::Welcome);
    EXPECT_FALSE(flow().safetyAccepted());
    forward();
    window->resize(880, 640);
    QTest::qWait(100);
    QQuickItem* frame = item(QStringLiteral("onboardingFrame"));
    ASSERT_TRUE(frame);
    const QRectF onScreen = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
    EXPECT_GE(onScreen.top(), 0);
    EXPECT_LE(onScreen.bottom(), 640);
    shoot(QStringLiteral("onboarding-reopened-minimum"));
}

// The setup sheet over a real account store, signed in at the service peer without a Strava link.
struct OnboardingStravaTest : QmlWindowTest {
    WindowHarness h{false};
    ServicePeer peer;
    MemorySecrets secrets;
    QNetworkAccessManager session;
    QList<QUrl> browsed;
    std::unique_ptr<AccountStore> account;
    std::unique_ptr<ContentView> view;

    ~OnboardingStravaTest() override {
        window.reset();
        view.reset();
        account.reset();
    }
};

TEST_F(OnboardingStravaTest, TheAccountStepsStravaKeyOpensTheAccountsStravaPage) {
    peer.configure({{"user", QJsonObject{{"id", "u-2"}, {"strava", QJsonObject{{"connected", false}}}}}});
    secrets.values[QString::fromLatin1(RefreshTokenStore::account)] = peer.grant();
    const AccountConfig config{peer.url(QStringLiteral("/")), QStringLiteral("pedalwick-test-client"),
                               peer.url(QStringLiteral("/"))};
    account = std::make_unique<AccountStore>(
        config,
        AccountStore::Services{h.settings, secrets, h.scheduler, h.clock, HttpClient(session),
                               [this](const QUrl& url, Opened done) {
                                   browsed << url;
                                   done(true);
                               }},
        AccountStore::Timing{});
    h.scheduler.runDue();
    ASSERT_TRUE(spinUntil([&] { return account->hasUser(); }));
    view = std::make_unique<ContentView>(ContentView::Dependencies{h.scheduler, h.clock, h.settings, h.log, h.quit,
                                                                   h.services, h.workout, &h.teardown, account.get(),
                                                                   nullptr, account.get()});
    showModuleFile(QStringLiteral("Main.qml"),
                   {{"view", QVariant::fromValue(view.get())}, {"help", QVariant::fromValue(&h.help)}});
    OnboardingFlow& flow = *view->onboarding();
    flow.setSafetyAccepted(true);
    while (flow.step() < OnboardingFlow::Account) flow.forward();
    QTest::qWait(20);
    EXPECT_EQ(item(QStringLiteral("accountRow"))->property("detail").toString(), QStringLiteral("rider@example.com"));
    ASSERT_TRUE(item(QStringLiteral("connectStravaKey"))->isVisible());
    shootAtDefaultAndMinimum(QStringLiteral("onboarding-4-account-signed-in"));

    click(item(QStringLiteral("connectStravaKey")));
    EXPECT_EQ(account->status(), QStringLiteral("Opening Strava…"));
    ASSERT_TRUE(spinUntil([&] { return !browsed.isEmpty(); }));
    EXPECT_EQ(browsed.front().path(), QStringLiteral("/strava/authorize"));
    EXPECT_TRUE(account->connectingStrava());
    EXPECT_EQ(peer.requests().last().toObject()[QStringLiteral("path")].toString(), QStringLiteral("/api/strava/connect"));
}

}  // namespace
