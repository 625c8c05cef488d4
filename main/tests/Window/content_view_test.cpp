// The main window's controller: first appearance, overlay mode and the push popover after a workout.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QSignalSpy>

#include "Layout/LayoutStore.hpp"
#include "Panels/PanelsModel.hpp"
#include "window_harness.hpp"

namespace {

using Calls = std::vector<std::string>;

// Drives a ContentView through the window harness, which supplies the settings, workout, services
// and quit path, and checks its state without looking at a scene. The harness writes calls down as
// strings in services.calls and ends, so comparing a whole list checks the order as well. Delayed
// work runs when a test moves h.scheduler: advance for timed work, runDue for work put off to a
// later turn. The order of calls matters too, since a quit asks the window only after appeared()
// has been called.
TEST(Ownership, TheWindowMakesItsStoresOverItsSettings) {
    WindowHarness h;
    h.view->layout().remove(PanelID::power);
    // The removal reaches the settings at once, with no separate save.
    EXPECT_TRUE(h.settings.contains(LayoutStore::removedKey));
    EXPECT_EQ(h.view->layoutObject(), &h.view->layout());
}

TEST(Ownership, ThePanelsFollowTheSensorStoreAndTheDeviceFilterIsASetting) {
    WindowHarness h(true, WindowHarness::Radio::simulated);
    auto& panels = *qobject_cast<PanelsModel*>(h.view->panelsObject());
    EXPECT_FALSE(panels.content(PanelID::heartRate));
    h.ride({simcatalog::heartStrap()});
    ASSERT_TRUE(panels.content(PanelID::heartRate));
    // The panel shows the reading rounded to a whole number, so the expected text is built the
    // same way from the store's own value.
    EXPECT_EQ(panels.content(PanelID::heartRate)->value, QString::number(static_cast<int>(
                                                             std::lround(h.sensors->snapshot().heartRateBPM))));

    QSignalSpy changed(h.view.get(), &ContentView::showAllDevicesChanged);
    EXPECT_FALSE(h.view->showAllDevices());
    h.view->setShowAllDevices(true);
    EXPECT_TRUE(h.settings.value(SettingKey<bool>{QStringLiteral("showAllDevices"), false}));
    EXPECT_TRUE(h.view->showAllDevices());
    EXPECT_EQ(changed.count(), 1);
}

TEST(FirstAppearance, HandsOverTheQuitHookThenStartsTheLaunchWork) {
    WindowHarness h;
    // The running workout gives the quit further down something to ask about.
    h.workout.running = true;
    h.view->appeared();
    EXPECT_EQ(h.services.calls, (Calls{"usage start", "update check"}));
    // The crash check is due one second after the appearance: at 0.99 it has not run, at 0.99 +
    // 0.02 = 1.01 it has.
    h.scheduler.advance(0.99);
    EXPECT_EQ(h.services.calls.size(), 2u);
    h.scheduler.advance(0.02);
    EXPECT_EQ(h.services.calls, (Calls{"usage start", "update check", "crash check"}));
    // The quit road now asks the window first.
    h.quit.requestQuit();
    EXPECT_TRUE(h.view->quitConfirmation()->asking());
    h.view->appeared();  // a later appearance starts nothing again
    h.scheduler.advance(5);
    EXPECT_EQ(h.services.calls.size(), 3u);
}

TEST(FirstAppearance, NoCrashReportCheckWhileSetupIsIncomplete) {
    WindowHarness h(false);
    EXPECT_TRUE(h.view->onboardingVisible());
    h.view->appeared();
    // Well past the one second after which the check would have run.
    h.scheduler.advance(5);
    EXPECT_EQ(h.services.calls, (Calls{"usage start", "update check"}));
    QSignalSpy shown(h.view.get(), &ContentView::onboardingVisibleChanged);
    // The setting is written directly, past the view, so the signal shows that the view follows
    // its settings.
    h.settings.set(QStringLiteral("onboardingVersion"), 1);  // finishing the setup hides the sheet
    EXPECT_EQ(shown.count(), 1);
    EXPECT_FALSE(h.view->onboardingVisible());
}

TEST(SetupSheet, ShowsBelowTheCurrentVersionAndEachReopeningStartsAfresh) {
    // The sheet shows for versions below 1, so 0 and 1 stand on either side of the edge; a later
    // version such as 2 keeps it hidden.
    for (const auto& [stored, shown] : {std::pair{-1, true}, std::pair{0, true}, std::pair{1, false}, std::pair{2, false}}) {
        WindowHarness h(false);
        h.settings.set(QStringLiteral("onboardingVersion"), stored);
        EXPECT_EQ(h.view->onboardingVisible(), shown) << stored;
    }
    WindowHarness h;
    OnboardingFlow& flow = *h.view->onboarding();
    // The setup is already finished here, and reopening shows the sheet all the same.
    h.help.reopenSetup();
    ASSERT_TRUE(h.view->onboardingVisible());
    flow.forward();
    // Gives the flow some progress, a later step and an accepted safety note, that a fresh start
    // has to drop.
    flow.setSafetyAccepted(true);
    flow.forward();
    ASSERT_EQ(flow.step(), OnboardingFlow::Devices);
    h.help.reopenSetup();  // while showing: nothing changes
    EXPECT_EQ(flow.step(), OnboardingFlow::Devices);
    while (flow.step() != OnboardingFlow::Units) flow.forward();
    // Going forward from the units step ends the flow: the sheet closes and the finish is reported
    // to the services.
    flow.forward();
    EXPECT_FALSE(h.view->onboardingVisible());
    EXPECT_EQ(h.services.calls.back(), "onboarding units finished");
    h.help.reopenSetup();
    EXPECT_EQ(flow.step(), OnboardingFlow::Welcome);
    EXPECT_FALSE(flow.safetyAccepted());
}

TEST(FirstAppearance, BeforeItAQuitEndsAtOnce) {
    WindowHarness h;
    // A running workout and open links would both be reasons to hold a quit back, yet without an
    // appearance neither is considered.
    h.workout.running = true;
    h.teardown.links = true;
    h.quit.requestQuit();
    EXPECT_EQ(h.ends, (Calls{"will terminate", "terminate"}));
    EXPECT_EQ(h.teardown.begun, 0);
}

TEST(OverlayMode, EveryChangeIsReportedToUsage) {
    WindowHarness h;
    h.view->setTransparent(true);
    // Setting the value it already has must add no second "overlay on".
    h.view->setTransparent(true);
    h.view->setTransparent(false);
    EXPECT_EQ(h.services.calls, (Calls{"overlay on", "overlay off"}));
}

TEST(OverlayMode, AFinishedWorkoutEndsItAndOpensThePushPopoverAfterTheUpdate) {
    WindowHarness h;
    h.view->setTransparent(true);
    h.workout.pending = QStringLiteral("w1");
    h.view->workoutFinished();
    EXPECT_FALSE(h.view->transparent());
    // The popover is put off to the scheduler's next run, so the overlay is already gone when it
    // opens.
    EXPECT_FALSE(h.view->showPush());
    h.scheduler.runDue();
    EXPECT_TRUE(h.view->showPush());
}

TEST(OverlayMode, StopAndPushFromTheQuitAlertLeavesItAndOpensThePopover) {
    WindowHarness h;
    h.view->appeared();
    h.workout.running = true;
    h.view->setTransparent(true);
    h.view->requestQuit();
    // Choice 0 stops the workout and goes on to the push; the quit itself is given up, so nothing
    // is written to ends.
    h.view->quitConfirmation()->choose(0);
    EXPECT_FALSE(h.view->transparent());
    h.scheduler.runDue();
    EXPECT_TRUE(h.view->showPush());
    EXPECT_TRUE(h.ends.empty());
}

TEST(OverlayMode, AWorkoutTooShortToKeepOpensNoPopover) {
    WindowHarness h;
    h.view->appeared();
    h.workout.running = true;
    // Stopping now leaves no workout to push, which is the one difference from the test above.
    h.workout.pendingAfterStop = std::nullopt;
    h.view->requestQuit();
    h.view->quitConfirmation()->choose(0);
    h.scheduler.runDue();
    EXPECT_FALSE(h.view->showPush());
}

TEST(PanelFrames, ReportedFramesAreKeptByIdAndCleared) {
    WindowHarness h;
    QSignalSpy changed(h.view.get(), &ContentView::panelFramesChanged);
    h.view->setPanelFrame(QStringLiteral("power"), QRectF(10, 10, 100, 50));
    h.view->setPanelFrame(QStringLiteral("power"), QRectF(10, 10, 100, 50));  // unchanged: no signal
    h.view->setPanelFrame(QStringLiteral("exitOverlay"), QRectF(0, 0, 20, 20));
    // Two changes count: the first frame for "power" and the one for "exitOverlay".
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(h.view->panelFrames().size(), 2);
    h.view->clearPanelFrame(QStringLiteral("power"));
    h.view->clearPanelFrame(QStringLiteral("power"));
    // Clearing an id that is already gone is silent, so two calls add a single signal.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(h.view->panelFrames(), (QVariantList{QRectF(0, 0, 20, 20)}));
}

}  // namespace
