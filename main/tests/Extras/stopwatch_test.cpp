// The stopwatch: its time format, and counting on the clock through start, stop and reset.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QSignalSpy>

#include "Extras/Stopwatch.hpp"
#include "Extras/StopwatchText.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"

namespace {

// Checks how seconds are written as text and how a Stopwatch adds up its runs under virtual time.
// scheduler.advance moves the clock and runs the ticks that fall due, while clock.advance moves
// the time alone. A run goes from one toggle to the next or to a reset, and the tests compare the
// text, the elapsed seconds, the signals and the ticks still pending.
TEST(StopwatchTextTest, MinutesSecondsAndCutHundredths) {
    // Hundredths are cut, not rounded, yet 0.29 must keep its 29: as a double, 0.29 * 100 is
    // 28.999999999999996, which plain truncation turns into 28. A negative time reads as zero, and
    // hours appear from 3600 s on.
    const std::pair<double, const char*> cases[] = {
        {0, "00:00.00"},          {-3.5, "00:00.00"},      {0.29, "00:00.29"},     {0.57, "00:00.57"},
        {1.15, "00:01.15"},       {1.999, "00:01.99"},     {4.35, "00:04.35"},     {61.5, "01:01.50"},
        {599.99, "09:59.99"},     {3599.999, "59:59.99"},  {3600, "1:00:00.00"},   {3661.07, "1:01:01.07"},
        {36000, "10:00:00.00"},   {360000.01, "100:00:00.01"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(formatStopwatch(seconds), QString::fromLatin1(text)) << seconds;
}

// The clock is declared first because the other two hold on to it: built first, it is also
// destroyed last.
struct StopwatchTest : ::testing::Test {
    ManualClock clock;
    ManualScheduler scheduler{clock};
    Stopwatch watch{clock, scheduler};
};

TEST_F(StopwatchTest, CountsOnlyTheRunsAndTicksOnlyWhileRunning) {
    EXPECT_EQ(watch.text(), QStringLiteral("00:00.00"));
    EXPECT_FALSE(watch.running());
    EXPECT_EQ(scheduler.pending(), 0u);

    watch.toggle();
    EXPECT_TRUE(watch.running());
    scheduler.advance(2.0);
    EXPECT_EQ(watch.text(), QStringLiteral("00:02.00"));
    watch.toggle();
    EXPECT_EQ(scheduler.pending(), 0u) << "stopped, nothing ticks";
    clock.advance(30);
    EXPECT_EQ(watch.text(), QStringLiteral("00:02.00"));

    watch.toggle();
    scheduler.advance(3.0);
    watch.toggle();
    EXPECT_EQ(watch.text(), QStringLiteral("00:05.00"));
    EXPECT_DOUBLE_EQ(watch.elapsed(), 5.0);
}

TEST_F(StopwatchTest, TheTextIsAnnouncedOnlyWhenItChanges) {
    QSignalSpy text(&watch, &Stopwatch::textChanged);
    watch.toggle();
    scheduler.advance(1.0);
    const int ticks = text.count();
    // A tick every 1/30 s gives 30 in one second, with one either way left for rounding.
    EXPECT_GE(ticks, 29);
    EXPECT_LE(ticks, 31);
    watch.toggle();
    watch.reset();
    EXPECT_EQ(watch.text(), QStringLiteral("00:00.00"));
    const int afterReset = text.count();
    watch.reset();
    EXPECT_EQ(text.count(), afterReset) << "a second reset changes nothing";
}

TEST_F(StopwatchTest, ResetWhileRunningStopsAtZero) {
    QSignalSpy running(&watch, &Stopwatch::runningChanged);
    watch.toggle();
    scheduler.advance(7.25);
    EXPECT_DOUBLE_EQ(watch.elapsed(), 7.25);
    // 217 ticks fit into 7.25 s, and 217 / 30 = 7.233 is cut to 07.23; elapsed() reads the clock
    // at the call.
    EXPECT_EQ(watch.text(), QStringLiteral("00:07.23")) << "as of the last tick, 1/30 s before";
    watch.reset();
    EXPECT_FALSE(watch.running());
    EXPECT_EQ(watch.text(), QStringLiteral("00:00.00"));
    EXPECT_EQ(running.count(), 2);
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(StopwatchTest, SettingTheComputersClockDoesNotMoveIt) {
    watch.toggle();
    scheduler.advance(1.0);
    // A count taken from wall time would be about an hour below zero here.
    clock.setWall(clock.wallNow().addSecs(-3600));
    scheduler.advance(1.0);
    watch.toggle();
    EXPECT_EQ(watch.text(), QStringLiteral("00:02.00"));
}

}  // namespace
