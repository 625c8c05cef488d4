// The plan JSON writer: its exact text, every message it words for a step, and text that the plan reader of
// the core and the creator's own reader both take.
#include <gtest/gtest.h>

#include "WorkoutCreator/DraftPlan.hpp"
#include "draft_support.hpp"
#include "plan/workout_plan.hpp"

namespace {

using plan::PlanSport;

DraftEntry single(DraftStep step) { return DraftEntry{.steps = {std::move(step)}}; }

// A block, metres, a time and a mark in one plan. The round-trip test reads it back and compares,
// so each text is in the form the reader gives, such as "400 m" and not "400m".
DraftPlan runExample() {
    return DraftPlan{
        .sport = PlanSport::Run,
        .hideClock = true,
        .entries = {DraftEntry{.isBlock = true,
                               .repeatCount = "3",
                               .steps = {DraftStep{.name = "Work", .duration = "400 m", .pace = "7:30"},
                                         DraftStep{.duration = "2:00", .pace = "9:30"}}},
                    single(DraftStep{.duration = "to 9 mi", .pace = "9:30"})}};
}

// Keys at their default are left out: no "hideClock" while it is false and no "erg" while it is
// true. A bike step writes no pace, though the draft holds one. The final line break belongs to
// the text.
const char* const bikeTemplateText = R"({
  "version": 1,
  "name": "New workout",
  "sport": "bike",
  "steps": [
    { "name": "Warmup", "seconds": 600, "watts": 120, "toWatts": 180 },
    { "name": "Main", "seconds": 1200, "watts": 200 },
    { "name": "Cooldown", "seconds": 300, "watts": 110 }
  ]
}
)";

// "hideClock" stands between the sport and the steps when it is set. The second step of the block
// has no name and so no "name" key, and the default watts of run steps are not written.
const char* const runExampleText = R"({
  "version": 1,
  "name": "New workout",
  "sport": "run",
  "hideClock": true,
  "steps": [
    { "repeat": 3, "steps": [
      { "name": "Work", "meters": 400, "pace": "7:30" },
      { "seconds": 120, "pace": "9:30" }
    ]},
    { "untilMiles": 9, "pace": "9:30" }
  ]
}
)";

std::string written(const DraftPlan& draft) {
    const auto text = draft.json();
    // The message is streamed only if the check fails, so error() is not called on a good result.
    // The function returns a value and cannot use ASSERT; a failed write gives an empty text,
    // which the callers' own checks then report.
    EXPECT_TRUE(text.ok()) << text.error().message();
    return text.ok() ? text.value() : std::string();
}

TEST(DraftPlanWriterTest, WritesTheBikeTemplateAndTheRunExampleByteForByte) {
    EXPECT_EQ(written(DraftPlan{}), bikeTemplateText);
    EXPECT_EQ(written(runExample()), runExampleText);
}

TEST(DraftPlanWriterTest, WritesPlansThatTheCoreAcceptsAsTheyWereDrafted) {
    const DraftPlan runTemplate{.sport = PlanSport::Run, .entries = DraftPlan::starting(PlanSport::Run)};
    // The three drafts cover both templates and the block, distance and mark of the example, so
    // each of those forms is put to the core's parser.
    for (const DraftPlan& draft : {DraftPlan{}, runTemplate, runExample()}) {
        const auto checked = plan::WorkoutPlan::parse(written(draft), std::nullopt);
        ASSERT_TRUE(checked.ok()) << checked.error().message();
        EXPECT_EQ(checked.value()->name(), "New workout");
        EXPECT_EQ(checked.value()->sport(), draft.sport);
    }
    const auto bike = plan::WorkoutPlan::parse(written(DraftPlan{}), std::nullopt).value();
    // 600 + 1200 + 300 seconds, so no step was lost or given another length on the way.
    EXPECT_EQ(bike->total_duration(), 2100.0);
    // The first step is the warmup ramp, whose two ends must arrive in this order.
    EXPECT_EQ(bike->steps()[0].start_value, 120.0);
    EXPECT_EQ(bike->steps()[0].end_value, 180.0);
    const auto run = plan::WorkoutPlan::parse(written(runExample()), std::nullopt).value();
    EXPECT_EQ(run->steps().size(), 7u);  // three rounds of two, then the mark
    EXPECT_TRUE(run->hide_clock());
}

TEST(DraftPlanWriterTest, ReadsBackWhatItWroteApartFromIds) {
    const DraftPlan runTemplate{.sport = PlanSport::Run, .entries = DraftPlan::starting(PlanSport::Run)};
    for (const DraftPlan& draft : {DraftPlan{}, runTemplate, runExample()}) {
        // Reading gives new ids, so both sides are stripped of them before the comparison; the
        // names, lengths, targets and flags must match.
        const auto read = DraftPlan::from(written(draft));
        ASSERT_TRUE(read.has_value());
        // Run steps write no watts; their texts in the templates are the default 150 that the reader gives back.
        EXPECT_EQ(withoutIds(*read), withoutIds(draft));
    }
}

// A draft and a piece of the text it must produce. The piece is searched for, not compared with
// the whole, so the rest of the layout rests on the two exact texts above.
struct Fragment {
    const char* what;
    DraftPlan draft;
    const char* line;  // the line of the text that shows the rule
};

TEST(DraftPlanWriterTest, WritesEachPartAsItsRuleSays) {
    // The sport is left at its default, which is Bike, and the default name stays as well.
    const auto bike = [](DraftStep step) { return DraftPlan{.entries = {single(std::move(step))}}; };
    const auto run = [](DraftStep step) {
        return DraftPlan{.sport = PlanSport::Run, .entries = {single(std::move(step))}};
    };
    // A blank plan name is still written, as an empty string, while a blank step name drops its
    // key. A bare number is minutes, so 45 gives 2700 seconds, but an "m" after it means metres.
    // "erg" comes last, and only on a bike step where it is off. A run ramp without an end writes
    // an empty "toPace", whereas a bike ramp without one is refused. An entry with no steps leaves
    // no line and no stray comma.
    const Fragment cases[] = {
        {"a name of blanks", DraftPlan{.name = " \t "}, "  \"name\": \"\",\n"},
        {"a name trimmed", DraftPlan{.name = "  Tempo "}, "  \"name\": \"Tempo\",\n"},
        {"a solidus", bike(DraftStep{.name = "a/b"}), "{ \"name\": \"a\\/b\", "},
        {"quotes and controls", bike(DraftStep{.name = "say \"hi\"\\\x01\n"}),
         "\"name\": \"say \\\"hi\\\"\\\\\\u0001\\n\", "},
        {"non-ASCII raw", bike(DraftStep{.name = "Über 5 – \xF0\x9F\x9A\xB2"}),
         "\"name\": \"Über 5 – \xF0\x9F\x9A\xB2\""},
        {"a blank name left out", bike(DraftStep{.name = "  "}), "    { \"seconds\": 300, \"watts\": 150 }\n"},
        {"plus watts", bike(DraftStep{.watts = "+150"}), "\"watts\": 150 }"},
        {"erg off last", bike(DraftStep{.watts = "150", .toWatts = "90", .ramp = true, .erg = false}),
         "\"watts\": 150, \"toWatts\": 90, \"erg\": false }"},
        {"a bare number of minutes", bike(DraftStep{.duration = " 45 "}), "\"seconds\": 2700"},
        {"miles on a run", run(DraftStep{.duration = "1.5 mi"}), "{ \"miles\": 1.5, \"pace\": \"9:30\" }"},
        {"metres without a blank", run(DraftStep{.duration = "400m"}), "{ \"meters\": 400, "},
        {"10 m are metres", run(DraftStep{.duration = "10 m"}), "{ \"meters\": 10, "},
        {"the miles flag", run(DraftStep{.duration = "0.25", .miles = true}), "{ \"miles\": 0.25, "},
        {"an empty ramp end", run(DraftStep{.pace = " 8:00 ", .ramp = true}), "\"pace\": \"8:00\", \"toPace\": \"\" }"},
        {"no erg on a run", run(DraftStep{.erg = false}), "{ \"seconds\": 300, \"pace\": \"9:30\" }"},
        {"no entries", DraftPlan{.entries = {}}, "  \"steps\": [\n  ]\n}\n"},
        {"a step-less single entry skipped",
         DraftPlan{.entries = {single(DraftStep{}), DraftEntry{}}},
         "    { \"seconds\": 300, \"watts\": 150 }\n  ]\n"},
    };
    for (const Fragment& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = written(c.draft);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        // What the writer accepts, the creator's reader must take too, even an empty steps list or
        // the empty ramp end.
        EXPECT_TRUE(DraftPlan::from(text).has_value()) << text;
    }
}

// A draft that cannot be written, and the exact message it gives.
struct Refusal {
    const char* what;
    DraftPlan draft;
    const char* message;
};

TEST(DraftPlanWriterTest, StopsAtTheFirstFaultWithTheStepsNumber) {
    const auto bike = [](DraftStep step) { return DraftPlan{.entries = {single(std::move(step))}}; };
    const auto run = [](DraftStep step) {
        return DraftPlan{.sport = PlanSport::Run, .entries = {single(std::move(step))}};
    };
    // The block gets a valid default step, so the count is the one thing wrong with it.
    const auto block = [](const char* count) {
        return DraftEntry{.isBlock = true, .repeatCount = count, .steps = {DraftStep{}}};
    };
    // Steps are numbered from 1 across the plan, those inside a block one by one: one single step
    // and then the second of a block is step 3. A bad count is reported under the number of the
    // block's first step, and an entry without steps uses no number. The length is checked before
    // the watts. On a bike, a length that reads as a distance gets the message about time, and one
    // that cannot be read is quoted as typed. The hours of 2562047788015215:59:59 alone make
    // 9223372036854774000 s, and 59:59 more passes the 64-bit limit of 9223372036854775807.
    const Refusal cases[] = {
        {"miles on a bike", bike(DraftStep{.duration = "1.5 mi"}), "Step 1: a bike step's length is a time, like 5:00"},
        {"metres on a bike", bike(DraftStep{.duration = "10 m"}), "Step 1: a bike step's length is a time, like 5:00"},
        {"a mark on a bike", bike(DraftStep{.duration = "to 9"}), "Step 1: a bike step's length is a time, like 5:00"},
        {"the miles flag on a bike", bike(DraftStep{.duration = "2", .miles = true}),
         "Step 1: a bike step's length is a time, like 5:00"},
        {"5:60 on a bike", bike(DraftStep{.duration = "5:60"}), "Step 1: \"5:60\" is not a length like 5:00 or 1:30:00"},
        {"typed text quoted untrimmed", run(DraftStep{.duration = " soon "}),
         "Step 1: \" soon \" is not a length like 5:00, 1:30:00, 1.5 mi, 400 m or to 9 mi"},
        {"no distance", run(DraftStep{.duration = "far", .miles = true}),
         "Step 1: \"far\" is not a distance like 1.5 or 0.25"},
        {"watts with a fraction", bike(DraftStep{.watts = "150.5"}), "Step 1: \"150.5\" is not a number of watts"},
        {"no watts", bike(DraftStep{.watts = ""}), "Step 1: \"\" is not a number of watts"},
        {"no ramp end", bike(DraftStep{.toWatts = "", .ramp = true}), "Step 1: the ramp needs an end in watts"},
        {"the length before the watts", bike(DraftStep{.duration = "x", .watts = "y"}),
         "Step 1: \"x\" is not a length like 5:00 or 1:30:00"},
        {"repeat count 0 first", DraftPlan{.entries = {block("0")}},
         "Step 1: repeat count must be a whole number above 0"},
        {"an empty repeat count first", DraftPlan{.entries = {block(" ")}},
         "Step 1: repeat count must be a whole number above 0"},
        {"a bad block after two steps", DraftPlan{.entries = {single(DraftStep{}), single(DraftStep{}), block("2.5")}},
         "Step 3: repeat count must be a whole number above 0"},
        {"a step inside a block", DraftPlan{.entries = {single(DraftStep{}),
                                                        DraftEntry{.isBlock = true,
                                                                   .steps = {DraftStep{}, DraftStep{.watts = "w"}}}}},
         "Step 3: \"w\" is not a number of watts"},
        {"numbers go on past a step-less entry", DraftPlan{.entries = {DraftEntry{}, single(DraftStep{.watts = "w"})}},
         "Step 1: \"w\" is not a number of watts"},
        // Values that would read back as something else, or not at all:
        {"infinite miles", run(DraftStep{.duration = "inf", .miles = true}),
         "Step 1: \"inf\" is not a distance like 1.5 or 0.25"},
        {"no number of miles", run(DraftStep{.duration = "NaN", .miles = true}),
         "Step 1: \"NaN\" is not a distance like 1.5 or 0.25"},
        {"negative miles", run(DraftStep{.duration = "-1", .miles = true}),
         "Step 1: \"-1\" is not a distance like 1.5 or 0.25"},
        {"seconds beyond a double's reach", bike(DraftStep{.duration = "2562047788015215:59:59"}),
         "Step 1: \"2562047788015215:59:59\" is not a length like 5:00 or 1:30:00"},
        {"watts beyond a double's reach", bike(DraftStep{.watts = "9223372036854775807"}),
         "Step 1: \"9223372036854775807\" is not a number of watts"},
        {"a ramp end beyond a double's reach", bike(DraftStep{.toWatts = "9223372036854775807", .ramp = true}),
         "Step 1: the ramp needs an end in watts"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        const auto text = c.draft.json();
        // If a draft is written after all, the text is shown and the test ends here, since there
        // would be no error to read below.
        ASSERT_FALSE(text.ok()) << text.value();
        // The whole error is compared, so its kind has to be the invalid one and not just its
        // words the same.
        EXPECT_EQ(text.error(), plan::PlanError::invalid(c.message));
    }
}

TEST(DraftPlanWriterTest, LeavesRangesToTheCore) {
    // A bare 0 is a length of no time, and -5 is a whole number, so both pass the writer, which
    // checks that a value can be read and not whether it makes sense.
    DraftPlan draft{.entries = {single(DraftStep{.duration = "0", .watts = "-5"})}};
    const auto text = draft.json();
    ASSERT_TRUE(text.ok());
    EXPECT_NE(text.value().find("{ \"seconds\": 0, \"watts\": -5 }"), std::string::npos);
    // The core refuses the same text, so a successful json() does not yet mean a plan that can be
    // ridden.
    EXPECT_FALSE(plan::WorkoutPlan::parse(text.value(), std::nullopt).ok());
}

}  // namespace
