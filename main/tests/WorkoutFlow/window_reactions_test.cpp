// The main window's answers to the sensor store: a test's FTP result becomes the FTP setting, a workout that
// becomes the pending push opens the push popover once, and open extra panels are counted every minute.
#include "SensorStore/store_fixture.hpp"

#include "Extras/ExtrasStore.hpp"
#include "PlanLibrary/PlanLibrary.hpp"
#include "Window/WindowReactions.hpp"
#include "SupportServices/WindowServices.hpp"
#include "plan/builtin_plans.hpp"

namespace {

// Stands in for the window's services and records each report of an open extra panel as "name
// seconds", for example "stopwatch 60". The other calls do nothing, as these tests don't look at
// them.
struct CountingServices final : WindowServices {
    QStringList opened;
    void startUsage() override {}
    void overlayChanged(bool) override {}
    void extraPanelOpen(ExtraPanelID panel, double seconds) override {
        opened << QStringLiteral("%1 %2").arg(extraPanelRawValue(panel)).arg(seconds);
    }
    void checkCrashReportsAtLaunch() override {}
    void checkUpdatesAtLaunch() override {}
    void onboardingReport(const QString&, bool) override {}
    void setUsageSharing(bool) override {}
    void checkUpdatesNow() override {}
    void showEquipmentReports() override {}
    void composeFeedback(const QStringList&) override {}
    void workoutOutcome(usage::UsageOutcome) override {}
};

// Puts WindowReactions between the store, the extras and the settings, with the push popover
// replaced by a counter, `finished`. The tests act on the store or the extras and read the effect
// in the settings, the counter or the services.
class WindowReactionsTest : public StoreTest {
protected:
    void SetUp() override {
        launchWithTrainer();
        extras = std::make_unique<ExtrasStore>(*settings);
        // Built last, because it takes references to the store, the settings and the extras, which
        // must exist by then.
        reactions = std::make_unique<WindowReactions>(WindowReactions::Targets{
            *store, *extras, *settings, scheduler, services, [this] { ++finished; }});
    }
    // The reactions go first, while the objects they refer to are still alive.
    void TearDown() override { reactions.reset(); }

    CountingServices services;
    std::unique_ptr<ExtrasStore> extras;
    std::unique_ptr<WindowReactions> reactions;
    int finished = 0;
};

TEST_F(WindowReactionsTest, ARampResultReplacesTheStoredFtp) {
    // A starting value that the ramp's result will differ from, so the replacement can be seen.
    settings->set(PlanLibrary::ftpKey.name, 300);
    store->startWorkout(plan::builtin_plans().at(0));
    settle(400.0);
    EXPECT_EQ(settings->value(PlanLibrary::ftpKey), 300) << "no result yet";
    central->world().setEffort(RiderEffort::Stop, clock.monotonicSeconds());
    settle(4.0);
    ASSERT_TRUE(store->snapshot().ftpResult);
    const int result = store->snapshot().ftpResult->ftp_watts;
    EXPECT_NE(result, 300);
    EXPECT_EQ(settings->value(PlanLibrary::ftpKey), result);

    // The snapshot still holds the ramp's result here. The value set by hand survives because a
    // change of the result triggers the write, not a difference between result and setting.
    settings->set(PlanLibrary::ftpKey.name, 280);
    settle(5.0);
    EXPECT_EQ(settings->value(PlanLibrary::ftpKey), 280) << "an unchanged result is not written again";
}

TEST_F(WindowReactionsTest, AWorkoutBecomingPendingOpensThePushPopoverOnce) {
    store->startWorkout(recording::WorkoutMode::Biking);
    settle(30.0);
    EXPECT_EQ(finished, 0);
    store->stopWorkout();
    ASSERT_TRUE(store->hasPendingPush());
    EXPECT_EQ(finished, 1);
    // The workout is still pending during these 5 s, so a reaction to the state instead of the
    // change to it would count again.
    settle(5.0);
    EXPECT_EQ(finished, 1);

    store->discardPendingPush();
    EXPECT_FALSE(store->hasPendingPush());
    EXPECT_EQ(finished, 1) << "a cleared pending push triggers nothing";

    // After the discard, a second finished ride is a new change from nothing pending to pending,
    // and counts once more.
    store->startWorkout(recording::WorkoutMode::Biking);
    settle(30.0);
    store->stopWorkout();
    EXPECT_EQ(finished, 2);
}

TEST_F(WindowReactionsTest, EveryMinuteEachOpenExtraPanelIsCounted) {
    // A full minute with nothing open comes first, to show that the tick alone reports nothing.
    settle(WindowReactions::usageMinuteSeconds);
    EXPECT_EQ(services.opened, QStringList()) << "no extra panel open";
    extras->setVisible({ExtraPanelID::whiteboard, ExtraPanelID::stopwatch});
    settle(WindowReactions::usageMinuteSeconds);
    EXPECT_EQ(services.opened, (QStringList{QStringLiteral("whiteboard 60"), QStringLiteral("stopwatch 60")}));
    // Half a minute more brings no new tick, so the list keeps the two entries of the last whole
    // minute.
    settle(WindowReactions::usageMinuteSeconds / 2);
    EXPECT_EQ(services.opened.size(), 2) << "counted per whole minute";
}

}  // namespace
