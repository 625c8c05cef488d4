/*
 * Checks how lost device links are waited for during a workout, using plain numbers as the clock.
 * A loss opens a wait under the device id, and a return, a cancel, a timeout or the end of the
 * workout closes it. Open waits keep the workout from ending, so the tests query the supervisor
 * after each of these steps. A separate flag remembers whether manual ERG should resume once the
 * trainer is back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "links/link_supervisor.hpp"

namespace {

using links::LinkSupervisor;
using Ids = std::vector<std::string>;

TEST(LinkSupervisor, ADropMidWorkoutIsWaitedForFromItsFirstLoss) {
    auto links = LinkSupervisor::create();
    EXPECT_TRUE(links->link_lost("A", true, true, 10));
    // A second loss keeps the first time, so the return at 70 reports 70 - 10 = 60 and not 20.
    EXPECT_TRUE(links->link_lost("A", true, true, 50));
    EXPECT_TRUE(links->is_waiting("A"));
    EXPECT_EQ(links->link_up("A", 70), 60.0);
    EXPECT_FALSE(links->link_up("A", 71).has_value());
    EXPECT_FALSE(links->is_waiting("A"));
}

TEST(LinkSupervisor, OnlyADropDuringAWorkoutIsWaitedFor) {
    const struct {
        bool dropped, workout_active, waits;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        auto links = LinkSupervisor::create();
        links->link_lost("A", true, true, 1);  // already waited for: a loss that is not a drop ends the wait
        EXPECT_EQ(links->link_lost("A", c.dropped, c.workout_active, 10), c.waits);
        EXPECT_EQ(links->is_waiting("A"), c.waits);
    }
}

TEST(LinkSupervisor, AReturnBeforeTheLossCountsNoTimeAway) {
    auto links = LinkSupervisor::create();
    links->link_lost("A", true, true, 10);
    // The difference would be -5 and is raised to 0. It is still a value, which tells a return
    // that was waited for from that of "B", which was never lost.
    EXPECT_EQ(links->link_up("A", 5), 0.0);
    EXPECT_FALSE(links->link_up("B", 5).has_value());
}

TEST(LinkSupervisor, FailedReconnectionsAreRetriedUntilTheWaitRunsOut) {
    auto links = LinkSupervisor::create();
    links->link_lost("A", true, true, 10);
    // At 309.9 the wait has lasted 299.9 of its 300 seconds, so a retry is granted. At 310 the
    // limit is reached, and the refusal also removes the wait.
    EXPECT_EQ(links->connect_failed("A", 309.9), 3.0);
    EXPECT_TRUE(links->is_waiting("A"));
    EXPECT_FALSE(links->connect_failed("A", 310).has_value());
    EXPECT_FALSE(links->is_waiting("A"));
    EXPECT_FALSE(links->connect_failed("B", 20).has_value());

    links->link_lost("C", true, true, 10);
    // A NaN time counts as run out, so a bad clock can't keep a wait open.
    EXPECT_FALSE(links->connect_failed("C", std::nan("")).has_value());
    EXPECT_FALSE(links->is_waiting("C"));
}

TEST(LinkSupervisor, ExpiredWaitsAreHandedOutOnceInIdOrder) {
    auto links = LinkSupervisor::create();
    links->link_lost("B", true, true, 20);
    links->link_lost("A", true, true, 10);
    links->link_lost("C", true, true, 15);
    EXPECT_EQ(links->expired(309), Ids{});
    // The limit is inclusive: "C" has waited exactly 315 - 15 = 300. The result follows the ids,
    // not the order of loss, and what is handed out is removed.
    EXPECT_EQ(links->expired(315), (Ids{"A", "C"}));
    EXPECT_EQ(links->expired(400), Ids{"B"});
    EXPECT_EQ(links->expired(1000), Ids{});
    // The local variable doesn't hide the namespace here, since a name before :: is looked up only
    // among namespaces and types.
    EXPECT_EQ(links::link_give_up_seconds(), 300.0);
    EXPECT_EQ(links::GIVE_UP_SECONDS, 300.0);
}

TEST(LinkSupervisor, TheWorkoutEndsOnlyWhenNothingIsLiveOrAwaited) {
    auto links = LinkSupervisor::create();
    EXPECT_FALSE(links->workout_should_end(1));
    EXPECT_TRUE(links->workout_should_end(0));
    links->link_lost("A", true, true, 10);
    // No link is live, but the open wait for "A" holds the workout until it is cancelled.
    EXPECT_FALSE(links->workout_should_end(0));
    links->cancel("A");
    EXPECT_FALSE(links->is_waiting("A"));
    EXPECT_TRUE(links->workout_should_end(0));
}

TEST(LinkSupervisor, ManualErgComesBackOnlyAfterADropMidWorkout) {
    const struct {
        bool dropped, workout_active, erg_engaged, plan_running, resumes;
    } cases[] = {
        {true, true, true, false, true},
        {true, true, true, true, false},
        {true, true, false, false, false},
        {true, false, true, false, false},
        {false, true, true, false, false},
    };
    for (const auto& c : cases) {
        auto links = LinkSupervisor::create();
        links->trainer_lost(c.dropped, c.workout_active, c.erg_engaged, c.plan_running);
        EXPECT_EQ(links->take_resume_manual_erg(), c.resumes);
        // Taking the flag clears it, so ERG is resumed at most once per loss.
        EXPECT_FALSE(links->take_resume_manual_erg());
    }
    auto links = LinkSupervisor::create();
    links->trainer_lost(true, true, true, false);
    links->trainer_lost(true, true, true, true);  // leaves the earlier setting
    EXPECT_TRUE(links->take_resume_manual_erg());
}

TEST(LinkSupervisor, StoppingTheWorkoutForgetsEverything) {
    auto links = LinkSupervisor::create();
    links->link_lost("A", true, true, 10);
    links->link_lost("B", true, true, 10);
    links->trainer_lost(true, true, true, false);
    links->workout_stopped();
    EXPECT_FALSE(links->is_waiting("A"));
    EXPECT_FALSE(links->is_waiting("B"));
    EXPECT_FALSE(links->take_resume_manual_erg());
    // At 1000 both waits would be far past the limit, so an empty list shows they were forgotten,
    // not just still running.
    EXPECT_EQ(links->expired(1000), Ids{});
}

}  // namespace
