/*
 * Drives UsageLog through its calls and checks the state they leave, along with the label cleaning
 * and the wrapping merge of launch counts. A workout passes through three steps: workout_started
 * resets the ERG and gearing flags, workout_ended makes it pending, and workout_outcome turns it
 * into an entry in the counts. Panels, pushes, updates, problems, landscape and onboarding go into
 * the counts directly. Each row of the main table starts with a fresh log, so rows do not affect
 * one another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "usage/clean_text.hpp"
#include "usage/usage_log.hpp"

namespace {

using recording::WorkoutMode;
using usage::UsageLog;
using usage::UsageOutcome;
using usage::UsagePanel;

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Builds the expected entry for a plain ride. The flags are not named and keep their defaults, so
// a comparison also fails if the log set one of them.
usage::WorkoutEntry ride(std::uint32_t minutes, std::string outcome) {
    return {.kind = "ride", .minutes = minutes, .outcome = std::move(outcome)};
}

}  // namespace

TEST(UsageText, KeepsShortPlainLabels) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Unwanted characters are dropped without a substitute, and the limit of 40 applies before the
    // end is trimmed. With 39 letters, two spaces and y, the first space is the 40th kept
    // character, so y is never reached and trimming leaves the 39 letters.
    const Case cases[] = {
        {"  Version (beta) 2.1  ", "Version beta 2.1"},
        {"ble", "ble"},
        {"a-b.c:d_e f", "a-b.c:d_e f"},
        {"\xC3\xA9\xC3\xA0\xE2\x82\xAC", ""},          // non-ASCII letters only
        {"caf\xC3\xA9 \"ok\"\n", "caf ok"},             // quotes, control characters and accents dropped
        {std::string(50, 'x'), std::string(40, 'x')},  // stops after 40 kept characters
        {std::string(39, 'x') + "  y", std::string(39, 'x')},  // the 40th kept is a space, then trimmed
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(usage::text(c.in), c.out) << c.in;
}

// Each row drives a fresh log through a script and checks the state that matters.
TEST(UsageLog, EdgeTable) {
    // The script makes the calls, and check then looks at the whole state, which holds the pending
    // workout and the flags as well as the counts.
    struct Case {
        const char* name;
        std::function<void(UsageLog&)> script;
        std::function<void(const usage::State&)> check;
    };
    const Case cases[] = {
        {"launched counts",
         [](UsageLog& log) {
             log.launched();
             log.launched();
         },
         [](const usage::State& s) { EXPECT_EQ(s.counts.launches, 2u); }},
        {"panel seconds: not positive ignored, capped per call, summed",
         [](UsageLog& log) {
             log.panel_open(UsagePanel::Landscape, 0.0);
             log.panel_open(UsagePanel::Territory, -3.0);
             log.panel_open(UsagePanel::WebPage, not_a_number);
             log.panel_open(UsagePanel::Stopwatch, 100000.0);
             log.panel_open(UsagePanel::Stopwatch, 0.5);
             log.panel_open(UsagePanel::Other, std::numeric_limits<double>::infinity());
         },
         [](const usage::State& s) {
             // The cap of 86400 applies to a call, not to the sum: 100000 is cut to 86400 and the
             // next 0.5 makes 86400.5. Infinity is capped as well, while 0, -3 and NaN leave no
             // key behind.
             const usage::KeyedCounts<double> expected{{"other", 86400.0}, {"stopwatch", 86400.5}};
             EXPECT_EQ(s.counts.panels, expected);
         }},
        {"workout ended twice: the first is unpushed, the second pending",
         [](UsageLog& log) {
             log.workout_started();
             log.workout_ended(WorkoutMode::Biking, false, false, 89.0);
             log.workout_started();
             // Only one workout can be pending, so this second end pushes the first into the
             // counts as "unpushed", with its 89 seconds as 1 minute.
             log.workout_ended(WorkoutMode::Running, true, true, 90.0);
         },
         [](const usage::State& s) {
             EXPECT_EQ(s.counts.workouts, std::vector{ride(1, "unpushed")});
             ASSERT_TRUE(s.pending);
             EXPECT_EQ(s.pending->mode, WorkoutMode::Running);
             // A pending workout still holds seconds; the minutes are found in the finished entry.
             EXPECT_EQ(s.pending->seconds, 90.0);
             EXPECT_TRUE(s.pending->plan && s.pending->step_chime);
         }},
        {"outcome with nothing pending, and a second outcome, change nothing",
         [](UsageLog& log) {
             log.workout_outcome(UsageOutcome::Pushed);
             log.workout_ended(WorkoutMode::Biking, false, false, 29.0);
             log.workout_outcome(UsageOutcome::Trashed);
             // The first outcome used up the pending workout, so this one finds nothing and must
             // not add or alter an entry.
             log.workout_outcome(UsageOutcome::Pushed);
         },
         [](const usage::State& s) {
             EXPECT_EQ(s.counts.workouts, std::vector{ride(0, "trashed")});
             EXPECT_FALSE(s.pending);
         }},
        {"overlay before the start marks the workout; turning it off does not clear the mark",
         [](UsageLog& log) {
             // The overlay differs from ERG and gearing in that its state outlives a start: one
             // switched on earlier marks the workout that begins under it.
             log.overlay(true);
             log.workout_started();
             log.overlay(false);
             log.workout_ended(WorkoutMode::MockSwim, false, false, 60.0);
             log.workout_outcome(UsageOutcome::Pushed);
         },
         [](const usage::State& s) {
             ASSERT_EQ(s.counts.workouts.size(), 1u);
             EXPECT_EQ(s.counts.workouts[0].kind, "swim");
             // The mark on the workout and the present state of the overlay are kept apart, so the
             // entry says true while overlay_on is already false.
             EXPECT_TRUE(s.counts.workouts[0].overlay);
             EXPECT_FALSE(s.overlay_on);
         }},
        {"ERG and gearing before the start are forgotten; during it they stick",
         [](UsageLog& log) {
             log.erg_written();
             log.gearing_written();
             log.workout_started();
             log.workout_ended(WorkoutMode::Biking, false, false, 60.0);
             // This start clears the flags again, so the ERG write that follows belongs to the
             // second workout only. The first is recorded by the second workout_ended.
             log.workout_started();
             log.erg_written();
             log.workout_ended(WorkoutMode::Biking, false, false, 60.0);
             log.workout_outcome(UsageOutcome::Pushed);
         },
         [](const usage::State& s) {
             ASSERT_EQ(s.counts.workouts.size(), 2u);
             EXPECT_FALSE(s.counts.workouts[0].erg || s.counts.workouts[0].gearing);
             EXPECT_TRUE(s.counts.workouts[1].erg);
             EXPECT_FALSE(s.counts.workouts[1].gearing);
         }},
        {"minutes: negative and NaN count 0, huge values saturate",
         [](UsageLog& log) {
             // In C++, converting NaN or a double outside the target's range to an integer is
             // undefined, so such values need handling before the conversion. Here -120 and NaN
             // give 0, and 1e300 gives the 32-bit maximum.
             for (double seconds : {-120.0, not_a_number, 1e300}) {
                 log.workout_ended(WorkoutMode::Biking, false, false, seconds);
                 log.workout_outcome(UsageOutcome::Pushed);
             }
         },
         [](const usage::State& s) {
             ASSERT_EQ(s.counts.workouts.size(), 3u);
             EXPECT_EQ(s.counts.workouts[0].minutes, 0u);
             EXPECT_EQ(s.counts.workouts[1].minutes, 0u);
             EXPECT_EQ(s.counts.workouts[2].minutes, 4294967295u);
         }},
        {"clear keeps the pending workout; its outcome lands in the fresh counts",
         [](UsageLog& log) {
             log.launched();
             log.workout_started();
             log.erg_written();
             log.workout_ended(WorkoutMode::Biking, true, false, 600.0);
             // The workout has ended but has no outcome yet. If clearing dropped it too, a batch
             // sent at this moment would lose the workout.
             log.clear();
             log.workout_outcome(UsageOutcome::Pushed);
         },
         [](const usage::State& s) {
             // The launch is missing from the expected counts because it came before the clear;
             // the workout's 600 seconds appear as 10 minutes.
             usage::Counts expected;
             expected.workouts.push_back(
                 {.kind = "ride", .plan = true, .erg = true, .minutes = 10, .outcome = "pushed"});
             EXPECT_EQ(s.counts, expected);
             EXPECT_TRUE(s.erg_used);  // the flags are not part of the counts
         }},
        {"push codes and seconds",
         [](UsageLog& log) {
             log.push_result(true, "complete", 2.5);
             log.push_result(false, "Complete", -4.0);
             log.push_result(false, "unreachable", std::nullopt);
             log.push_result(false, "rejected", not_a_number);
             log.push_result(false, "failed", 1e12);
         },
         [](const usage::State& s) {
             // Codes are matched with their case, so "Complete" becomes "other". Seconds are
             // rounded, 2.5 to 3, and limited to 0 to 4294967295, but a missing value stays
             // missing instead of turning into 0.
             const std::vector<usage::PushEntry> expected{
                 {true, "complete", 3u},
                 {false, "other", 0u},
                 {false, "unreachable", std::nullopt},
                 {false, "rejected", 0u},
                 {false, "failed", 4294967295u},
             };
             EXPECT_EQ(s.counts.pushes, expected);
         }},
        {"the 201st workout, push and update are dropped",
         [](UsageLog& log) {
             // The loop variable is stored in each entry, which shows which one was dropped: i
             // runs from 0 to 200, and a last entry of 199 means that the newest was refused and
             // the oldest kept.
             for (int i = 0; i < 201; ++i) {
                 log.workout_ended(WorkoutMode::Biking, false, false, 60.0 * i);
                 log.workout_outcome(UsageOutcome::Pushed);
                 log.push_result(true, "complete", i);
                 log.updated(std::to_string(i), "x", true);
             }
         },
         [](const usage::State& s) {
             ASSERT_EQ(s.counts.workouts.size(), 200u);
             ASSERT_EQ(s.counts.pushes.size(), 200u);
             ASSERT_EQ(s.counts.updates.size(), 200u);
             EXPECT_EQ(s.counts.workouts.back().minutes, 199u);
             EXPECT_EQ(s.counts.pushes.back().seconds, 199u);
             EXPECT_EQ(s.counts.updates.back().from, "199");
         }},
        {"updates are cleaned",
         [](UsageLog& log) { log.updated(" 1.2 (3) ", "1.3\xE2\x80\x94" "beta", false); },
         [](const usage::State& s) {
             // The three bytes of the dash vanish and join "1.3" to "beta". The script splits that
             // literal after the dash because a hex escape would otherwise take in the letters b,
             // e and a as further digits.
             EXPECT_EQ(s.counts.updates, (std::vector<usage::UpdateEntry>{{"1.2 3", "1.3beta", false}}));
         }},
        {"problem keys: cleaned, 40 letters, at most 60 keys",
         [](UsageLog& log) {
             log.problem(std::string(50, 'a'), false);
             log.problem("ble", true);
             log.problem("ble", true);
             // Two keys exist already, the long one and ble.error, so t0 to t57 fill the 60 places
             // and t58 to t69 are dropped.
             for (int i = 0; i < 70; ++i) log.problem("t" + std::to_string(i), false);
             log.problem("ble", true);     // present: still counts
             log.problem("fresh", false);  // new: dropped
         },
         [](const usage::State& s) {
             EXPECT_EQ(s.counts.problems.size(), 60u);
             // The limit of 40 applies to the name alone; the suffix for the kind is added after
             // the cut.
             EXPECT_EQ(s.counts.problems.at(std::string(40, 'a') + ".warn"), 1u);
             EXPECT_EQ(s.counts.problems.at("ble.error"), 3u);
             EXPECT_FALSE(s.counts.problems.contains("fresh.warn"));
         }},
        {"landscape minutes count also without frames; frames wrap at 64 bits only",
         [](UsageLog& log) {
             log.landscape_minute(0, 0, 0);
             log.landscape_minute(4294967295u, 7, 1);
             log.landscape_minute(4294967295u, 0, 0);
         },
         [](const usage::State& s) {
             // Two full minutes give 2 * 4294967295 = 8589934590 frames, which needs more than 32
             // bits. The first call counts as a minute although it has no frames.
             EXPECT_EQ(s.counts.landscape,
                       (usage::LandscapeEntry{.minutes = 3, .frames = 8589934590u, .frames_over_20ms = 7,
                                              .frames_over_33ms = 1}));
         }},
        {"onboarding steps are cleaned and counted",
         [](UsageLog& log) {
             log.onboarding("safety!", false);
             log.onboarding("safety", true);
             log.onboarding("devices", false);
         },
         [](const usage::State& s) {
             // Cleaning turns "safety!" into "safety", so both calls raise the same key to 2. Only
             // the call with true adds to finished.
             const usage::KeyedCounts<std::uint32_t> furthest{{"devices", 1}, {"safety", 2}};
             EXPECT_EQ(s.counts.onboarding.furthest, furthest);
             EXPECT_EQ(s.counts.onboarding.finished, 1u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto log = UsageLog::create();
        c.script(*log);
        c.check(log->state());
    }
}

TEST(UsageLog, LaunchCountWrapsAround) {
    usage::Counts stored;
    stored.launches = 4294967295u;
    usage::Counts counts;
    counts.launches = 2;
    // The second argument is added into the first: 2 + 4294967295 is 2^32 + 1, which leaves 1 in
    // 32 bits.
    usage::merge_counts(counts, stored);
    EXPECT_EQ(counts.launches, 1u);
}
