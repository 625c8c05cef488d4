/*
 * Checks how a UsageLog writes its counts as a JSON batch and how it merges such a text back in.
 * pending_json takes the context and gives no value when nothing is counted; merge_json adds the
 * stored counts to those already in the log. The round trip joins the two, the merge table covers
 * limits and overflow, and the last test holds that a refused text changes no count, even if part
 * of it was valid.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "usage/usage_log.hpp"

namespace {

using recording::WorkoutMode;
using usage::UsageLog;
using usage::UsageOutcome;
using usage::UsagePanel;

// These values contain only characters that the label cleaning keeps, so they reach the batch
// unchanged.
const usage::UsageContext context{"0f8e-id", "1.4.2", "Debian 12", "x86_64"};

// The end of a batch in which only launches were counted: empty maps, lists and zero counts are
// written out, not left out.
const std::string EMPTY_COUNTS_TAIL =
    R"("panels":{},"workouts":[],"pushes":[],"updates":[],"problems":{},)"
    R"("landscape":{"minutes":0,"frames":0,"framesOver20ms":0,"framesOver33ms":0},)"
    R"("onboarding":{"furthest":{},"finished":0}})";

// A log holding something of every kind.
std::shared_ptr<UsageLog> busy_log() {
    // The order of calls matters. ERG use is noted after workout_started, since a start forgets
    // earlier use, and workout_ended leaves the workout pending until workout_outcome moves it
    // into the counts.
    auto log = UsageLog::create();
    log->launched();
    log->panel_open(UsagePanel::WebPage, 60.0);
    log->panel_open(UsagePanel::Landscape, 12.25);
    log->overlay(true);
    log->workout_started();
    log->erg_written();
    log->workout_ended(WorkoutMode::Biking, true, true, 45 * 60.0);
    log->workout_outcome(UsageOutcome::Pushed);
    log->push_result(true, "complete", 12.0);
    // A code outside the accepted set is stored as "other", and absent seconds are written as
    // null.
    log->push_result(false, "weird", std::nullopt);
    log->updated("1.4.1", "1.4.2", true);
    log->problem("ble", false);
    log->problem("account", true);
    log->landscape_minute(1800, 3, 1);
    log->onboarding("devices", false);
    log->onboarding("done", true);
    return log;
}

}  // namespace

TEST(UsageBatch, NothingToSendGivesNone) {
    auto log = UsageLog::create();
    EXPECT_FALSE(log->pending_json(context));
    // A workout without an outcome is not yet part of the counts, and ERG use is only a flag, so
    // there is still nothing to send.
    log->workout_ended(WorkoutMode::Running, false, false, 600.0);  // pending only
    log->erg_written();
    EXPECT_FALSE(log->pending_json(context));
    log->launched();
    // Clearing removes the launch, which was the only count, so the log is again without a batch.
    log->clear();
    EXPECT_FALSE(log->pending_json(context));
}

TEST(UsageBatch, LaunchAloneWritesEveryMemberEmpty) {
    auto log = UsageLog::create();
    log->launched();
    EXPECT_EQ(log->pending_json(context),
              R"({"installId":"0f8e-id","appVersion":"1.4.2","os":"Debian 12","cpu":"x86_64","launches":1,)" +
                  EMPTY_COUNTS_TAIL);
}

TEST(UsageBatch, WritesEveryMemberInOrder) {
    // Context values are cleaned as they are written: the long id is cut short, and the quote, the
    // parentheses, the outer spaces and the newline disappear.
    const usage::UsageContext dirty{std::string(45, 'i'), "1.4\"2", " macOS (14.1) ", "arm64\n"};
    // Map keys come out sorted, whatever the order of the calls: landscape stands before webPage
    // although webPage was opened first. Panel seconds keep their fraction, while minutes and push
    // seconds are whole numbers.
    EXPECT_EQ(busy_log()->pending_json(dirty),
              R"({"installId":"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii","appVersion":"1.42","os":"macOS 14.1",)"
              R"("cpu":"arm64","launches":1,"panels":{"landscape":12.25,"webPage":60.0},)"
              R"("workouts":[{"kind":"ride","plan":true,"erg":true,"gearing":false,"overlay":true,)"
              R"("stepChime":true,"minutes":45,"outcome":"pushed"}],)"
              R"("pushes":[{"ok":true,"code":"complete","seconds":12},{"ok":false,"code":"other","seconds":null}],)"
              R"("updates":[{"from":"1.4.1","to":"1.4.2","ok":true}],)"
              R"("problems":{"account.error":1,"ble.warn":1},)"
              R"("landscape":{"minutes":1,"frames":1800,"framesOver20ms":3,"framesOver33ms":1},)"
              R"("onboarding":{"furthest":{"devices":1,"done":1},"finished":1}})");
}

TEST(UsageBatch, WritingChangesNothing) {
    auto log = busy_log();
    // This auto makes a copy, so the later comparison is with the counts as they were before
    // writing.
    const auto before = log->state().counts;
    EXPECT_EQ(log->pending_json(context), log->pending_json(context));
    EXPECT_EQ(log->state().counts, before);
}

TEST(UsageBatch, RoundTripGivesTheSameCounts) {
    const auto source = busy_log();
    const auto batch = source->pending_json(context);
    // Stops the test here if there is no batch, because the next steps dereference it.
    ASSERT_TRUE(batch);
    auto fresh = UsageLog::create();
    fresh->merge_json(*batch);
    EXPECT_EQ(fresh->state().counts, source->state().counts);
    // The batch matches only because the same context is passed again; merging restores counts,
    // not the install id or version.
    EXPECT_EQ(fresh->pending_json(context), batch);
}

TEST(UsageBatch, MergeRules) {
    // Each case prepares a fresh log, merges the stored text into it and then checks the combined
    // counts.
    struct Case {
        const char* name;
        std::function<void(UsageLog&)> prepare;
        std::string stored;
        std::function<void(const usage::Counts&)> check;
    };
    // Builds a JSON array of n equal records. They are runs, so that they can be told apart from
    // the rides the log records itself.
    auto workouts_json = [](int n, int minutes) {
        std::string out = "[";
        for (int i = 0; i < n; ++i) {
            out += std::string(i ? "," : "") + R"({"kind":"run","plan":false,"erg":false,"gearing":false,)" +
                   R"("overlay":false,"stepChime":false,"minutes":)" + std::to_string(minutes) +
                   R"(,"outcome":"trashed"})";
        }
        return out + "]";
    };
    const Case cases[] = {
        {"only launches", [](UsageLog&) {}, R"({"launches":3})",
         [](const usage::Counts& c) {
             // Comparing the whole Counts value shows that members absent from the text leave
             // their counts at the defaults.
             usage::Counts expected;
             expected.launches = 3;
             EXPECT_EQ(c, expected);
         }},
        {"stored workouts go after the log's own, cut to 200",
         [](UsageLog& log) {
             // The log's 100 rides and the 150 stored runs make 250 entries. The cut to 200 keeps
             // indexes 0 to 99 as rides and 100 to 199 as runs, so the last 50 stored runs are
             // lost.
             for (int i = 0; i < 100; ++i) {
                 log.workout_ended(WorkoutMode::Biking, false, false, 60.0);
                 log.workout_outcome(UsageOutcome::Pushed);
             }
         },
         R"({"workouts":)" + workouts_json(150, 7) + "}",
         [](const usage::Counts& c) {
             ASSERT_EQ(c.workouts.size(), 200u);
             EXPECT_EQ(c.workouts[99].kind, "ride");
             EXPECT_EQ(c.workouts[100].kind, "run");
             EXPECT_EQ(c.workouts[199].minutes, 7u);
         }},
        {"a new problem key beyond 60 is dropped, a present one grows",
         [](UsageLog& log) {
             // Fills the map to its limit with t0.warn to t59.warn. The merge then finds no room
             // for new.warn, but t7.warn is present and grows from 1 to 1 + 4 = 5.
             for (int i = 0; i < 60; ++i) log.problem("t" + std::to_string(i), false);
         },
         R"({"problems":{"new.warn":5,"t7.warn":4}})",
         [](const usage::Counts& c) {
             EXPECT_EQ(c.problems.size(), 60u);
             EXPECT_FALSE(c.problems.contains("new.warn"));
             EXPECT_EQ(c.problems.at("t7.warn"), 5u);
         }},
        {"panel values are added unchanged, without the per-call cap, negatives included",
         [](UsageLog& log) { log.panel_open(UsagePanel::Stopwatch, 10.0); },
         R"({"panels":{"stopwatch":100000,"anything at all \u00e9":-2.5}})",
         [](const usage::Counts& c) {
             // 10 + 100000 = 100010, although a single panel_open call would be capped at 86400.
             // The key is not cleaned either: the JSON escape becomes the two UTF-8 bytes of é,
             // and the spaces stay.
             const usage::KeyedCounts<double> expected{{"anything at all \xC3\xA9", -2.5}, {"stopwatch", 100010.0}};
             EXPECT_EQ(c.panels, expected);
         }},
        {"panel sums stop at the largest finite value",
         [](UsageLog& log) { log.merge_json(R"({"panels":{"other":1.7e308}})"); },
         R"({"panels":{"other":1.7e308}})",
         [](const usage::Counts& c) { EXPECT_EQ(c.panels.at("other"), std::numeric_limits<double>::max()); }},
        {"a repeated map key keeps its last value; other members may repeat",
         [](UsageLog&) {},
         R"({"installId":"a","installId":{"x":[1,null]},"problems":{"a.warn":1,"a.warn":4},"extra":null})",
         [](const usage::Counts& c) { EXPECT_EQ(c.problems.at("a.warn"), 4u); }},
        {"push seconds null or missing both mean none; unknown record members are skipped",
         [](UsageLog&) {},
         R"({"pushes":[{"ok":true,"code":"X","seconds":null},{"code":"failed","ok":false,"note":[1]},)"
         R"({"ok":true,"code":"complete","seconds":4294967295}]})",
         [](const usage::Counts& c) {
             // A merged code is kept as it stands, so "X" does not turn into "other" as it would
             // through push_result. 4294967295 is the largest value the seconds can hold.
             const std::vector<usage::PushEntry> expected{
                 {true, "X", std::nullopt}, {false, "failed", std::nullopt}, {true, "complete", 4294967295u}};
             EXPECT_EQ(c.pushes, expected);
         }},
        {"counts wrap around; landscape and onboarding members may be missing",
         [](UsageLog& log) {
             log.launched();
             log.landscape_minute(10, 0, 0);
             log.onboarding("devices", true);
         },
         R"({"launches":4294967295,"landscape":{"frames":18446744073709551615},)"
         R"( "onboarding":{"furthest":{"devices":2,"safety":1}}})",
         [](const usage::Counts& c) {
             // Unsigned sums wrap: 1 + 4294967295 is 2^32, which leaves 0 in 32 bits, and 10 +
             // 18446744073709551615 leaves 9 in the 64-bit frame count.
             EXPECT_EQ(c.launches, 0u);
             EXPECT_EQ(c.landscape, (usage::LandscapeEntry{.minutes = 1, .frames = 9}));
             const usage::KeyedCounts<std::uint32_t> furthest{{"devices", 3}, {"safety", 1}};
             EXPECT_EQ(c.onboarding.furthest, furthest);
             EXPECT_EQ(c.onboarding.finished, 1u);
         }},
    };
    for (const auto& c : cases) {
        // Adds the case name to the message of a failure inside the shared loop.
        SCOPED_TRACE(c.name);
        auto log = UsageLog::create();
        c.prepare(*log);
        log->merge_json(c.stored);
        c.check(log->state().counts);
    }
}

TEST(UsageBatch, EveryRejectedTextLeavesTheLogUnchanged) {
    // The members that the bad workout records have in common. It lacks minutes and outcome, so
    // each text below can leave them out, give them a wrong value or repeat a member.
    const std::string workout =
        R"("kind":"ride","plan":true,"erg":false,"gearing":false,"overlay":false,"stepChime":false)";
    // Counts must be written as plain whole numbers within their range: 1e2 is refused although it
    // equals 100, and 4294967296 and 18446744073709551616 are one too large for 32 and 64 bits. A
    // known member may not appear twice in its object, and nothing may follow the closing brace.
    const std::string rejected[] = {
        "",
        "not json",
        R"("a JSON string")",
        "[]",
        R"({"launches":1} x)",
        R"({"launches":1}})",
        R"({"launches":1.5})",
        R"({"launches":-1})",
        R"({"launches":1e2})",
        R"({"launches":4294967296})",
        R"({"launches":null})",
        R"({"launches":"1"})",
        R"({"launches":1,"launches":1})",
        R"({"panels":{"x":"1"}})",
        R"({"panels":{"x":null}})",
        R"({"panels":{"x":1e999}})",
        R"({"panels":[]})",
        R"({"workouts":[{)" + workout + "}]}",  // no minutes
        R"({"workouts":[{)" + workout + R"(,"minutes":1,"outcome":"pushed","plan":true}]})",
        R"({"workouts":[{)" + workout + R"(,"minutes":-1,"outcome":"pushed"}]})",
        R"({"workouts":[{)" + workout + R"(,"minutes":1,"outcome":7}]})",
        R"({"workouts":[["ride",true,false,false,false,false,1,"pushed"]]})",
        R"({"workouts":{}})",
        R"({"workouts":null})",
        R"({"pushes":[{"ok":true}]})",
        R"({"pushes":[{"ok":1,"code":"complete"}]})",
        R"({"pushes":[{"ok":true,"code":"complete","seconds":2.5}]})",
        R"({"pushes":[{"ok":true,"code":null}]})",
        R"({"updates":[{"from":"1","to":"2"}]})",
        R"({"updates":[{"from":"1","to":"2","ok":true,"to":"3"}]})",
        R"({"problems":{"a.warn":-1}})",
        R"({"landscape":{"frames":18446744073709551616}})",
        R"({"landscape":{"minutes":4294967296}})",
        R"({"landscape":{"minutes":1,"minutes":1}})",
        R"({"landscape":[]})",
        R"({"onboarding":{"furthest":{"a":1.0}}})",
        R"({"onboarding":{"finished":null}})",
        R"({"onboarding":{"furthest":[]}})",
        R"({"launches":5,"onboarding":{"finished":1},"problems":{"x.warn":true}})",  // partly valid
        "\xEF\xBB\xBF{\"launches\":1}",  // a byte-order mark is no white space
    };
    // One filled log serves all the texts, so a count that a refused text added, replaced or
    // erased would show up against the earlier copy.
    const auto log = busy_log();
    const auto before = log->state();
    for (const auto& text : rejected) {
        log->merge_json(text);
        const auto after = log->state();
        EXPECT_EQ(after.counts, before.counts) << text;
    }
}
