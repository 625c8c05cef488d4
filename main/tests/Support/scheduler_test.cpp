/*
 * Checks when and in what order scheduled work runs, first in virtual time and then on Qt's event
 * loop. The virtual tests share one clock and scheduler, and nothing runs until the test advances
 * them; callbacks log their label with the clock's time. The last test waits on real timers, so it
 * checks order and minimum counts rather than exact times.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <string>
#include <vector>

#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"

namespace {

struct ManualTime : ::testing::Test {
    // The clock is declared before the scheduler because the scheduler is built on it. Starting at
    // 100 makes work due after 5 s log 105.
    ManualClock clock{QDateTime(QDate(2026, 2, 3), QTime(7, 5, 9), Qt::UTC), 100.0};
    ManualScheduler scheduler{clock};
    std::vector<std::string> ran;
    auto note(std::string what) {
        // The time is read when the callback runs, not when it is made.
        return [this, what] { ran.push_back(what + "@" + std::to_string(clock.monotonicSeconds())); };
    }
};

TEST_F(ManualTime, AdvancingMovesBothTimesTogether) {
    clock.advance(1.5);
    EXPECT_DOUBLE_EQ(clock.monotonicSeconds(), 101.5);
    EXPECT_EQ(clock.wallNow(), QDateTime(QDate(2026, 2, 3), QTime(7, 5, 10, 500), Qt::UTC));
    clock.setWall(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));  // the user sets the clock back
    clock.advance(1.0);
    EXPECT_DOUBLE_EQ(clock.monotonicSeconds(), 102.5);  // intervals keep going forward
}

TEST_F(ManualTime, RunsDueWorkInTimeOrderWithTheClockAtEachDueTime) {
    ScheduledTask late = scheduler.after(5, note("late"));
    ScheduledTask early = scheduler.after(2, note("early"));
    scheduler.post(note("posted"));
    // Due at 102 like "early"; equal times run in the order they were scheduled.
    ScheduledTask tie = scheduler.after(2, note("tie"));
    scheduler.advance(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted@100.000000"}));
    scheduler.advance(10);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted@100.000000", "early@102.000000", "tie@102.000000",
                                             "late@105.000000"}));
    EXPECT_DOUBLE_EQ(clock.monotonicSeconds(), 111.0);
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(ManualTime, RepeatsUntilCancelledOrDestroyed) {
    {
        ScheduledTask tick = scheduler.every(3, note("tick"));
        scheduler.advance(7);
        EXPECT_EQ(ran.size(), 2u);  // at 103 and 106
        tick.cancel();
        scheduler.advance(10);
        EXPECT_EQ(ran.size(), 2u);
        // Scheduled at 117, so its single tick comes at 118; leaving the scope then ends it
        // without a cancel.
        ScheduledTask again = scheduler.every(1, note("again"));
        scheduler.advance(1);
    }  // destroyed: no more ticks
    scheduler.advance(5);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran.back(), "again@118.000000");
}

TEST_F(ManualTime, WorkScheduledWhileRunningRunsInTheSameAdvanceWhenDue) {
    // Both handles live outside the callback, since a handle destroyed inside it would cancel the
    // inner task, due at 102.
    ScheduledTask outer;
    ScheduledTask inner;
    outer = scheduler.after(1, [&] { inner = scheduler.after(1, note("inner")); });
    scheduler.advance(5);
    EXPECT_EQ(ran, (std::vector<std::string>{"inner@102.000000"}));
}

TEST(QtSchedulerTest, PostsInOrderFromAnyThreadAndFiresTimers) {
    QtScheduler scheduler(QCoreApplication::instance());
    std::vector<int> order;
    scheduler.post([&] { order.push_back(1); });
    QThread* worker = QThread::create([&] { scheduler.post([&] { order.push_back(2); }); });
    worker->start();
    // Waiting ensures that the second post is queued after the first; both run later, once this
    // thread processes events.
    worker->wait();
    delete worker;
    bool fired = false;
    int repeats = 0;
    ScheduledTask once = scheduler.after(0.02, [&] { fired = true; });
    ScheduledTask cancelled = scheduler.after(0.01, [&] { order.push_back(99); });
    // Cancelled before any events are processed, so 99 can't slip in.
    cancelled.cancel();
    ScheduledTask repeating = scheduler.every(0.01, [&] { ++repeats; });
    QElapsedTimer waited;
    waited.start();
    while ((!fired || repeats < 3) && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(fired);
    EXPECT_GE(repeats, 3);
}

}  // namespace
