// A ramp test from start to result with simulated devices on virtual time: started from the workout popover,
// ridden until the rider stops pedalling, announced by the FTP sheet, stopped from it into a pending push;
// a new workout then asks before dropping that result.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include "PlanLibrary/PlanLibrary.hpp"
#include "Popovers/ToolbarPopovers.hpp"
#include "Workout/FtpResultSheet.hpp"
#include "window_harness.hpp"

namespace {

TEST(RampTestFlowTest, FromTheWorkoutPopoverToTheFtpSheetAndAPendingPush) {
    WindowHarness harness(true, WindowHarness::Radio::simulated);
    auto* popovers = qobject_cast<ToolbarPopovers*>(harness.view->popoversObject());
    auto* sheet = qobject_cast<FtpResultSheet*>(harness.view->ftpSheetObject());
    ASSERT_TRUE(popovers && sheet);
    harness.ride({simcatalog::trainer(), simcatalog::heartStrap()});

    popovers->workout()->open();
    ASSERT_EQ(popovers->section().builtins()->data(popovers->section().builtins()->index(0),
                                                    BuiltinPlansModel::NameRole),
              QStringLiteral("FTP ramp test"));
    popovers->section().startBuiltin(0);
    EXPECT_FALSE(popovers->workout()->shown());
    ASSERT_TRUE(harness.sensors->snapshot().workoutActive);
    EXPECT_TRUE(popovers->workoutActive());

    harness.scheduler.advance(300 + 150);  // the warm-up, then two and a half ramp steps held by ERG
    EXPECT_FALSE(sheet->shown());
    harness.central->world().setMoving(false);
    harness.scheduler.advance(6);
    ASSERT_TRUE(sheet->shown());
    const qint64 ftp = sheet->ftpText().toLongLong();
    EXPECT_GT(ftp, 0);
    EXPECT_EQ(harness.settings.value(PlanLibrary::ftpKey), ftp);

    sheet->stop();
    harness.scheduler.advance(1);
    EXPECT_FALSE(sheet->shown());
    EXPECT_FALSE(harness.sensors->snapshot().workoutActive);
    EXPECT_TRUE(harness.sensors->hasPendingPush());
    EXPECT_EQ(harness.sensors->pushStatus(), QStringLiteral("Ready to push"));

    popovers->workout()->open();
    popovers->workout()->startRide();
    EXPECT_TRUE(popovers->startConfirmation()->asking());
    EXPECT_FALSE(harness.sensors->snapshot().workoutActive);
    EXPECT_TRUE(harness.sensors->hasPendingPush());
    popovers->startConfirmation()->choose(1);
    EXPECT_TRUE(harness.sensors->snapshot().workoutActive);
    EXPECT_FALSE(harness.sensors->hasPendingPush());
}

}  // namespace
