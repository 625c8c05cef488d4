// The setup sheet in the real main window: walked from the welcome to "Start training", reopened from the Help
// menu, kept through Escape. Pictures of every page go to PEDALWICK_SHOT_DIR.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QGuiApplication>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>
#include <QWindow>
#include <xcb/xcb.h>

#include "../Window/window_harness.hpp"
#include "Account/AccountStore.hpp"
#include "Account/RefreshTokenStore.hpp"
#include "Extras/ExtrasStore.hpp"
#include "Layout/LayoutStore.hpp"
#include "Onboarding/OnboardingFlow.hpp"
#include "support/http_peer.hpp"
#include "support/log_capture.hpp"
#include "support/barrier.hpp"
#include "support/find_item.hpp"
#include "support/help_menu.hpp"
#include "support/memory_secrets.hpp"
#include "support/pixels.hpp"
#include "support/qml_window_fixture.hpp"
#include "support/service_peer.hpp"
#include "support/typing.hpp"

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
    // The rider opens the setup again from the Help menu in the middle of a ride, the window active.
    void reopenDuringARide() {
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        h.settings.set(OnboardingFlow::completedKey, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheetShown(); }));
        h.workout.running = true;
        h.help.reopenSetup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheetShown(); }));
    }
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.sensors->peripherals().isEmpty(); })) << "the scan finds devices";
    QQuickItem* looking = item(QStringLiteral("lookingForDevices"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !looking->isVisible(); })) << "the page stops looking for devices";
    const DeviceId first = h.sensors->peripherals().first().id;
    h.sensors->connectDevice(first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return flow().forwardTitle() == QStringLiteral("Next"); })) << "a connection started";
    EXPECT_EQ(flow().forwardTitle(), QStringLiteral("Next"));
    EXPECT_TRUE(flow().forwardTinted());
    h.scheduler.advance(2);
    ASSERT_TRUE(postedEventsProcessed());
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheetShown(); })) << "the sheet goes once the setup is done";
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetShown(); })) << "the sheet is shown again";
    EXPECT_EQ(flow().step(), OnboardingFlow::Welcome);
    EXPECT_FALSE(flow().safetyAccepted());
    forward();
    ASSERT_NO_FATAL_FAILURE(resizeTo({880, 640}));
    QQuickItem* frame = item(QStringLiteral("onboardingFrame"));
    ASSERT_TRUE(frame);
    const QRectF onScreen = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
    EXPECT_GE(onScreen.top(), 0);
    EXPECT_LE(onScreen.bottom(), 640);
    shoot(QStringLiteral("onboarding-reopened-minimum"));
}

// A shortcut of the main window that only this test uses, to see whether the window's shortcuts fire.
struct ShortcutProbe {
    std::unique_ptr<QQuickItem> item;

    ShortcutProbe(QQmlEngine& engine, QQuickWindow& window) {
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
Item {
    id: probe
    property int fired: 0
    Shortcut { sequence: "Ctrl+K"; onActivated: probe.fired = probe.fired + 1 }
})", QUrl(QStringLiteral("qrc:/shortcut_probe.qml")));
        item.reset(qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext())));
        if (!item) return;
        item->setParentItem(window.contentItem());
        component.completeCreate();
    }
    int fired() const { return item ? item->property("fired").toInt() : -1; }
};

// While the sheet asks for the safety acknowledgement, the window behind it is held: clicks on the toolbar and
// on a panel, keys typed with a text field of a panel focused before the sheet came, and the window's
// shortcuts all do nothing; quitting (Ctrl+Q) still quits.
TEST_F(OnboardingSheetTest, BehindTheUntickedSheetNothingTakesAClickAKeyOrAShortcutButQuitting) {
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ShortcutProbe probe(engine, *window);
    ASSERT_TRUE(probe.item);
    // The rider rides with the countdown panel open, its name field focused, and opens the setup again.
    h.settings.set(OnboardingFlow::completedKey, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheetShown(); }));
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(probe.fired(), 1) << "the window's shortcut fires without the sheet";
    h.ride({simcatalog::trainer()}, 3);
    qobject_cast<ExtrasStore*>(h.view->extrasObject())->toggle(ExtraPanelID::countdown);
    QQuickItem* field = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        field = findItem(window->contentItem(), QStringLiteral("countdownNameFieldInput"));
        return field && field->isVisible() && field->width() > 0;
    }));
    ASSERT_TRUE(frameDrawn(*window));
    click(field);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }));
    h.help.reopenSetup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetShown(); }));
    forward();
    ASSERT_EQ(flow().step(), OnboardingFlow::Safety);
    ASSERT_FALSE(flow().safetyAccepted());
    shootAtDefaultAndMinimum(QStringLiteral("onboarding-holds-the-window"));

    const int ergTarget = h.sensors->ergTargetWatts();
    const bool ergEngaged = h.sensors->ergEngaged();
    const int gear = h.sensors->gear();
    const QSet<DeviceId> connected = h.sensors->connectedIDs();
    // The toolbar's keys and the ERG panel's gear keys, all drawn behind the sheet's dimmed backdrop.
    std::vector<QQuickItem*> targets;
    for (const char* name : {"workoutKey", "devicesKey", "customizeKey", "extrasKey", "overlayKey"}) {
        targets.push_back(item(QString::fromLatin1(name)));
    }
    QQuickItem* erg = item(QStringLiteral("panel:erg"));
    ASSERT_TRUE(erg);
    for (const char* name : {"nudgeUp", "nudgeDown"}) targets.push_back(findItem(erg, QString::fromLatin1(name)));
    for (QQuickItem* target : targets) ASSERT_TRUE(target && target->isVisible()) << (target ? target->objectName().toStdString() : "");
    const std::vector<QPoint> places = [&] {
        std::vector<QPoint> centres;
        for (QQuickItem* target : targets) centres.push_back(centre(target));
        return centres;
    }();
    for (const QPoint& place : places) {
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, place);
        ASSERT_TRUE(postedEventsProcessed());
    }
    typeText(window.get(), QStringLiteral("abc -=="));
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape}) QTest::keyClick(window.get(), key);
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(postedEventsProcessed());

    EXPECT_TRUE(sheetShown());
    EXPECT_EQ(flow().step(), OnboardingFlow::Safety);
    EXPECT_FALSE(h.sensors->snapshot().workoutActive) << "no ride started";
    EXPECT_EQ(h.sensors->connectedIDs(), connected) << "no device connected";
    EXPECT_EQ(h.sensors->ergTargetWatts(), ergTarget);
    EXPECT_EQ(h.sensors->ergEngaged(), ergEngaged);
    EXPECT_EQ(h.sensors->gear(), gear);
    EXPECT_FALSE(h.view->layout().customizing());
    EXPECT_FALSE(h.view->transparent());
    for (const char* name : {"workoutPopover", "devicesPopover", "extrasPopover"}) {
        QQuickItem* popover = findItem(window->contentItem(), QString::fromLatin1(name));
        EXPECT_FALSE(popover && popover->isVisible()) << name;
    }
    EXPECT_EQ(item(QStringLiteral("countdownNameFieldInput"))->property("text").toString(), QString());
    EXPECT_EQ(probe.fired(), 1) << "no shortcut of the window behind";

    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(h.ends.empty()) << "Ctrl+Q quits";
}

// A question shown over the sheet holds the keyboard as it does over the bare window: during a ride, Ctrl+Q
// asks "A workout is still running" over the sheet; Escape cancels it and the ride goes on, Return and Enter
// pick its first key, "Stop & Push…". Either way the question leaves the screen, the sheet stays and the
// application keeps running.
TEST_F(OnboardingSheetTest, TheQuitQuestionOverTheSheetIsAnsweredFromTheKeyboard) {
    reopenDuringARide();
    struct Case {
        const char* name;
        Qt::Key key;
        bool stopsAndPushes;
    };
    const Case cases[] = {{"escape", Qt::Key_Escape, false}, {"return", Qt::Key_Return, true},
                          {"enter", Qt::Key_Enter, true}};
    const QColor questionFill(0x1B, 0x0B, 0x3B);
    QuitConfirmation* question = h.view->quitConfirmation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.workout.running = true;
        h.workout.pending.reset();
        h.view->setShowPush(false);
        const int stopsBefore = h.workout.stops;
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(question->asking());
        EXPECT_EQ(question->message(), QStringLiteral("A workout is still running"));
        QQuickItem* box = findItem(item(QStringLiteral("quitAlert")), QStringLiteral("alertBox"));
        ASSERT_TRUE(box);
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }));
        const QRect inner = sceneRect(box).adjusted(4, 4, -4, -4);
        const QImage asked = shoot(QStringLiteral("onboarding-quit-question-") + QString::fromLatin1(c.name));
        ASSERT_GT(shareNear(asked, inner, questionFill), 0.5) << "the question is drawn over the sheet";

        QTest::keyClick(window.get(), c.key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !question->asking() && !box->isVisible(); }));
        ASSERT_TRUE(postedEventsProcessed());
        EXPECT_TRUE(h.ends.empty()) << "the application keeps running";
        EXPECT_EQ(h.workout.stops - stopsBefore, c.stopsAndPushes ? 1 : 0);
        EXPECT_EQ(h.workout.running, !c.stopsAndPushes);
        const QImage answered = shoot(QStringLiteral("onboarding-quit-answered-") + QString::fromLatin1(c.name));
        EXPECT_LT(shareNear(answered, inner, questionFill), 0.1) << "the question is gone from the screen";
        EXPECT_TRUE(sheetShown());
    }
    // The question over the sheet, to look at, at the default and the minimum size.
    h.workout.running = true;
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(question->asking());
    shootAtDefaultAndMinimum(QStringLiteral("onboarding-quit-question"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(question->asking());
}

// The Help menu opened over the sheet takes its keys: Escape closes it, and the sheet stays as it was. The
// application's gear keys stay quiet while the menu is open over the sheet, and shift again once the setup is
// done and the sheet gone.
TEST_F(OnboardingSheetTest, AMenuOpenedOverTheSheetClosesWithEscape) {
    h.ride({simcatalog::trainer()}, 3);
    ASSERT_TRUE(h.sensors->gearingActive());
    const int gear = h.sensors->gear();
    reopenDuringARide();
    const QImage before = shoot(QStringLiteral("onboarding-before-the-menu"));
    QQuickItem* setup = openHelpMenu(*window);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(frameDrawn(*window));
    const QRect entry = sceneRect(setup);
    const QImage open = shoot(QStringLiteral("onboarding-menu-open"));
    ASSERT_TRUE(open.copy(entry) != before.copy(entry)) << "the menu is drawn over the sheet";
    typeText(window.get(), QStringLiteral("=-="));
    EXPECT_EQ(h.sensors->gear(), gear) << "no gear shifted behind the sheet";

    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !setup->isVisible(); }, 2000)) << "Escape closes the menu";
    ASSERT_TRUE(frameDrawn(*window));
    const QImage closed = shoot(QStringLiteral("onboarding-menu-closed"));
    EXPECT_TRUE(closed.copy(entry) == before.copy(entry)) << "the menu is gone from the screen";
    EXPECT_TRUE(sheetShown());
    EXPECT_EQ(flow().step(), OnboardingFlow::Welcome);

    flow().setSafetyAccepted(true);
    for (int step = OnboardingFlow::Welcome; step <= OnboardingFlow::Units; ++step) flow().forward();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheetShown(); })) << "the sheet goes once the setup is done";
    QTest::keyClick(window.get(), Qt::Key_Equal);
    EXPECT_EQ(h.sensors->gear(), gear + 1) << "the gear keys shift once the sheet is gone";
}

// The keys reach the window when it is not the active one too: without a window manager X gives them to the
// window under the pointer, whichever window has the focus. Behind the sheet they shift no gear then either:
// once another program has taken the keyboard (no window of the application is active, and the sheet's own
// items have the focus again) and while another window is the active one. Once the setup is done the same key
// shifts.
TEST_F(OnboardingSheetTest, BehindTheSheetTheGearKeysStayQuietWhileTheWindowIsNotTheActiveOne) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) GTEST_SKIP() << "not on X11";
    h.ride({simcatalog::trainer()}, 3);
    ASSERT_TRUE(h.sensors->gearingActive());
    const int gear = h.sensors->gear();
    reopenDuringARide();
    const auto keysShiftNothing = [&] {
        typeText(window.get(), QStringLiteral("=-="));
        ASSERT_TRUE(postedEventsProcessed());
        EXPECT_EQ(h.sensors->gear(), gear) << "no gear shifted behind the sheet";
    };
    {
        SCOPED_TRACE("another program took the keyboard");
        xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_CURRENT_TIME);
        xcb_flush(x11->connection());
        ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::focusWindow() == nullptr; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->activeFocusItem() != nullptr; }));
        keysShiftNothing();
    }
    {
        SCOPED_TRACE("another window active");
        QWindow other;
        other.resize(240, 160);
        other.show();
        other.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        keysShiftNothing();
    }
    EXPECT_TRUE(sheetShown());

    flow().setSafetyAccepted(true);
    for (int step = OnboardingFlow::Welcome; step <= OnboardingFlow::Units; ++step) flow().forward();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheetShown(); }));
    ASSERT_NE(QGuiApplication::focusWindow(), window.get());
    QTest::keyClick(window.get(), Qt::Key_Equal);
    EXPECT_EQ(h.sensors->gear(), gear + 1) << "the gear keys shift once the sheet is gone";
}

// Behind the sheet, on every page, the toolbar's grip takes no drag: the toolbar stays where it is on the
// screen, while the drag runs and after it, and nothing is stored.
TEST_F(OnboardingSheetTest, TheToolbarsGripBehindTheSheetTakesNoDragOnAnyPage) {
    ASSERT_TRUE(sheetShown());
    ASSERT_FALSE(h.settings.contains(LayoutStore::toolbarKey));
    QQuickItem* toolbar = item(QStringLiteral("toolbarBox"));
    QQuickItem* grip = item(QStringLiteral("toolbarGrip"));
    ASSERT_TRUE(toolbar && grip);
    const QRect place = sceneRect(toolbar);
    const ToolbarState stored = h.view->layout().toolbar();
    flow().setSafetyAccepted(true);
    for (int page = OnboardingFlow::Welcome; page <= OnboardingFlow::Units; ++page) {
        SCOPED_TRACE(page);
        while (flow().step() < page) flow().forward();
        ASSERT_EQ(flow().step(), page);
        ASSERT_TRUE(frameDrawn(*window));
        const QImage before = shoot(QStringLiteral("onboarding-grip-page-%1").arg(page));
        const QPoint from = centre(grip);
        const QPoint to = from + QPoint(360, 240);
        QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 12; ++i) {
            QTest::mouseMove(window.get(), from + (to - from) * i / 12);
            QTest::qWait(5);  // a drag as a hand makes it, its moves apart in time
        }
        ASSERT_TRUE(frameDrawn(*window));
        EXPECT_EQ(sceneRect(toolbar), place) << "the toolbar follows no drag";
        const QImage during = shoot(QStringLiteral("onboarding-grip-dragged-page-%1").arg(page));
        EXPECT_TRUE(during.copy(place) == before.copy(place)) << "the screen shows the toolbar where it was";
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, to);
        ASSERT_TRUE(postedEventsProcessed());

        EXPECT_EQ(sceneRect(toolbar), place);
        EXPECT_TRUE(shoot(QStringLiteral("onboarding-grip-released-page-%1").arg(page)).copy(place) == before.copy(place));
        EXPECT_FALSE(h.settings.contains(LayoutStore::toolbarKey)) << "nothing stored";
        EXPECT_EQ(h.view->layout().toolbar().x, stored.x);
        EXPECT_EQ(h.view->layout().toolbar().y, stored.y);
        EXPECT_TRUE(sheetShown());
    }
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

    // The account signed in from the keychain, and the sheet shown at its account step.
    void signInAndShowTheAccountStep() {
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
        view = std::make_unique<ContentView>(ContentView::Dependencies{h.scheduler, h.clock, h.settings, h.log,
                                                                       h.quit, h.services, h.workout, &h.teardown,
                                                                       account.get(), nullptr, account.get()});
        showModuleFile(QStringLiteral("Main.qml"),
                       {{"view", QVariant::fromValue(view.get())}, {"help", QVariant::fromValue(&h.help)}});
        OnboardingFlow& flow = *view->onboarding();
        flow.setSafetyAccepted(true);
        while (flow.step() < OnboardingFlow::Account) flow.forward();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QQuickItem* row = findItem(window->contentItem(), QStringLiteral("accountRow"));
            return row && row->isVisible();
        })) << "the account step shows";
    }
};

TEST_F(OnboardingStravaTest, TheAccountStepsStravaKeyOpensTheAccountsStravaPage) {
    peer.configure({{"user", QJsonObject{{"id", "u-2"}, {"strava", QJsonObject{{"connected", false}}}}}});
    signInAndShowTheAccountStep();
    ASSERT_TRUE(spinUntil([&] { return account->hasUser(); }));
    QQuickItem* row = item(QStringLiteral("accountRow"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* key = findItem(window->contentItem(), QStringLiteral("connectStravaKey"));
        return row->property("detail").toString() == QStringLiteral("rider@example.com") && key && key->isVisible();
    })) << "the account step shows the user";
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

// Signed in while the account server cannot be reached: whether Strava is linked is unknown, so the account step
// offers no Strava key (the account may well be linked) and its row says the user is loading, until the user has
// loaded.
TEST_F(OnboardingStravaTest, UntilTheUserHasLoadedTheAccountStepOffersNoStravaKey) {
    peer.configure({{"user", QJsonObject{{"id", "u-2"}, {"strava", QJsonObject{{"connected", true}}}}}});
    peer.script({{"path", "/api/me"}, {"status", 503}, {"times", 1000}});
    signInAndShowTheAccountStep();
    ASSERT_TRUE(spinUntil([&] { return !account->status().isEmpty(); })) << "the first load fails";
    ASSERT_TRUE(postedEventsProcessed());
    QQuickItem* strava = item(QStringLiteral("stravaRow"));
    EXPECT_EQ(strava->property("detail").toString(), QStringLiteral("loading…"));
    QQuickItem* key = findItem(strava, QStringLiteral("connectStravaKey"));
    EXPECT_FALSE(key && key->isVisible()) << "no Strava key for an account that may be linked";
    shootAtDefaultAndMinimum(QStringLiteral("onboarding-4-account-loading"));

    peer.unscript(QStringLiteral("/api/me"));
    h.scheduler.advance(15.0);
    ASSERT_TRUE(spinUntil([&] { return account->hasUser(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return strava->property("done").toBool(); })) << "the row follows the user";
    EXPECT_FALSE(key && key->isVisible());
}

}  // namespace
