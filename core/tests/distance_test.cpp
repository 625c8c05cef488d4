/*
 * Feeds a distance tracker with timed packets and checks the metres it shows and whether they came
 * from the machine's own counter or from speed multiplied by time. The tracker keeps its state
 * between packets, so every row builds on the rows before it, and a second `run` on the same
 * tracker carries on where the first stopped. Between the runs the tests start or end a workout or
 * lose the link, to see which part of the distance survives and which total becomes the new base.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "distance/distance_tracker.hpp"
#include "support/log_capture.hpp"

namespace {

using distance::DistanceReading;
using distance::DistanceTracker;

// `machine` is the counter's running total, absent when the packet has none. `expected` is the
// reading straight after this packet, not at the end of the run.
struct Packet {
    double now;
    double speed;
    std::optional<double> machine;
    DistanceReading expected;
};

// Leaves the tracker as the last packet made it. `now` is printed with a failure, as it identifies
// the row.
void run(DistanceTracker& tracker, const std::vector<Packet>& packets) {
    for (const auto& p : packets) {
        const auto reading = tracker.track(p.now, p.speed, p.machine);
        EXPECT_DOUBLE_EQ(reading.meters, p.expected.meters) << "at " << p.now;
        EXPECT_EQ(reading.from_machine, p.expected.from_machine) << "at " << p.now;
    }
}

// The first total, 100, is only a base and shows 0. At 20 the counter has gone back, so the 50 m
// so far are banked and 20 becomes the base; 60 then shows 50 + 40 = 90. The speed of 3 adds
// nothing while totals arrive.
TEST(DistanceTracker, FollowsMachineTotalsAndBanksACounterRestart) {
    testing_support::LogCapture capture;
    auto tracker = DistanceTracker::create();
    run(*tracker, {{0, 3, 100.0, {0, true}},
                   {1, 3, 150.0, {50, true}},
                   {2, 3, 20.0, {50, true}},
                   {3, 3, 60.0, {90, true}}});
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, logging::LogLevel::Warn);
    EXPECT_EQ(records[0].target, "distance");
    EXPECT_EQ(records[0].message, "Treadmill distance counter went back from 150 m to 20 m; carrying 50 m");
}

// The bank keeps its fraction, 5000.75 - 1000 = 4000.75, and only the message rounds it to 4001;
// the next reading is 4000.75 + 0.5.
TEST(DistanceTracker, RestartWarningWritesTotalsInShortestDecimalAndTheBankInWholeMetres) {
    testing_support::LogCapture capture;
    auto tracker = DistanceTracker::create();
    run(*tracker, {{0, 0, 1000.0, {0, true}},
                   {1, 0, 5000.75, {4000.75, true}},
                   {2, 0, 12.5, {4000.75, true}},
                   {3, 0, 13.0, {4001.25, true}}});
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{"Treadmill distance counter went back from 5000.75 m to 12.5 m; carrying 4001 m"});
}

// The first packet has no earlier time to count from. Each later one applies its own speed to the
// time since the previous packet: 3 * 1, then 2 * 2, giving 7.
TEST(DistanceTracker, IntegratesSpeedWithoutMachineTotals) {
    auto tracker = DistanceTracker::create();
    run(*tracker, {{0, 3, std::nullopt, {0, false}}, {1, 3, std::nullopt, {3, false}}, {3, 2, std::nullopt, {7, false}}});
}

// The 50 m are carried, and 500 becomes the new base after the reconnect. The 350 units the
// counter gained meanwhile are not added, so 510 shows 60.
TEST(DistanceTracker, ALinkLossInAWorkoutCarriesTheStretchIntoAFreshBase) {
    auto tracker = DistanceTracker::create();
    tracker->start_workout();
    run(*tracker, {{0, 0, 100.0, {0, true}}, {1, 0, 150.0, {50, true}}});
    EXPECT_DOUBLE_EQ(tracker->link_lost(true), 50.0);
    EXPECT_FALSE(tracker->state().last_packet_at.has_value());
    run(*tracker, {{30, 0, 500.0, {50, true}}, {31, 0, 510.0, {60, true}}});
    tracker->end_workout();
    run(*tracker, {{32, 0, 515.0, {65, true}}});  // stopping never makes the readout jump
}

// With the time of the last packet kept, the packet at 9 would add 4 s * 2 = 8 m to the cleared
// readout; it has to show 0.
TEST(DistanceTracker, ALinkLossOutsideAWorkoutClearsTheReadout) {
    auto tracker = DistanceTracker::create();
    run(*tracker, {{0, 2, std::nullopt, {0, false}}, {5, 2, std::nullopt, {10, false}}});
    EXPECT_EQ(tracker->link_lost(false), 0.0);
    const auto state = tracker->state();
    EXPECT_EQ(state.banked_meters, 0.0);
    EXPECT_EQ(state.integrated_meters, 0.0);
    EXPECT_EQ(state.shown_meters, 0.0);
    run(*tracker, {{9, 2, std::nullopt, {0, false}}, {10, 2, std::nullopt, {2, false}}});
}

// After the start the next total is taken as a base and not compared with the old 5000, so a drop
// to 0 neither warns nor banks the earlier 1000 m.
TEST(DistanceTracker, ACounterRestartingWithTheWorkoutBringsNoOldDistance) {
    testing_support::LogCapture capture;
    auto tracker = DistanceTracker::create();
    run(*tracker, {{0, 3, 4000.0, {0, true}}, {1, 3, 5000.0, {1000, true}}});
    tracker->start_workout();
    run(*tracker, {{2, 3, 0.0, {0, true}}, {3, 3, 10.0, {10, true}}});
    EXPECT_TRUE(capture.records().empty());
}

// The base is 5003, the first total after the start, so the 3 m since 5000 are left out. The later
// fall to 2 banks the 3 m covered, and 5 gives 3 + 3 = 6.
TEST(DistanceTracker, ACounterRunningOnThroughTheStartCountsFromTheStart) {
    auto tracker = DistanceTracker::create();
    run(*tracker, {{0, 3, 5000.0, {0, true}}});
    tracker->start_workout();
    run(*tracker, {{1, 3, 5003.0, {0, true}}, {2, 3, 5006.0, {3, true}}, {3, 3, 2.0, {3, true}}, {4, 3, 5.0, {6, true}}});
}

// Without a reset of the packet time, the pause from 10 to 100 would add 90 * 3 = 270 m to the new
// workout.
TEST(DistanceTracker, TheFirstPacketOfAWorkoutIntegratesNoTimeFromBeforeIt) {
    auto tracker = DistanceTracker::create();
    run(*tracker, {{0, 3, std::nullopt, {0, false}}, {10, 3, std::nullopt, {30, false}}});
    tracker->start_workout();
    run(*tracker, {{100, 3, std::nullopt, {0, false}}, {101, 3, std::nullopt, {3, false}}});
}

}  // namespace
