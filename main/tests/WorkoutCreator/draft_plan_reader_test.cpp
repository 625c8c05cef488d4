// The creator's lenient reader of plan JSON: what each key becomes in the draft, and what it cannot read.
#include <gtest/gtest.h>

#include "WorkoutCreator/DraftPlan.hpp"
#include "draft_support.hpp"

namespace {

using plan::PlanSport;

// The one step of a plan whose steps list holds `step` alone.
DraftStep stepOf(const std::string& step, const std::string& plan = "") {
    // The plan's own keys go in ahead of the steps list, so `plan` is either empty or ends in a
    // comma, as the "erg" text in the calls below does.
    const auto draft = DraftPlan::from("{" + plan + "\"steps\": [" + step + "]}");
    EXPECT_TRUE(draft && draft->entries.size() == 1 && draft->entries[0].steps.size() == 1) << step;
    // EXPECT_TRUE records a failure and goes on, and ASSERT_TRUE cannot stand in a function that
    // returns a value. Without this check a refused text would dereference an empty optional; now
    // the caller gets a default step.
    if (!draft || draft->entries.empty() || draft->entries[0].steps.empty()) return {};
    return draft->entries[0].steps[0];
}

TEST(DraftPlanReaderTest, ReadsTheBikeTemplateTextBack) {
    const auto draft = DraftPlan::from(DraftPlan{}.json().value());
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->name, "New workout");
    EXPECT_EQ(draft->sport, PlanSport::Bike);
    ASSERT_EQ(draft->entries.size(), 3u);
    const struct {
        const char* name;
        const char* duration;
        const char* watts;
        const char* toWatts;
        bool ramp;
    } rows[] = {{"Warmup", "10:00", "120", "180", true}, {"Main", "20:00", "200", "", false},
                {"Cooldown", "5:00", "110", "", false}};
    for (std::size_t i = 0; i < 3; ++i) {
        const DraftEntry& entry = draft->entries[i];
        EXPECT_FALSE(entry.isBlock);
        ASSERT_EQ(entry.steps.size(), 1u);
        const DraftStep& s = entry.steps[0];
        // Both tuples hold std::string, so the texts are compared and not their addresses. The
        // bike text carries no pace, erg or miles key, so "9:30", true and false are what the
        // reader fills in.
        EXPECT_EQ((std::tuple{s.name, s.duration, s.watts, s.toWatts, s.ramp, s.pace, s.erg, s.miles}),
                  (std::tuple{std::string(rows[i].name), std::string(rows[i].duration), std::string(rows[i].watts),
                              std::string(rows[i].toWatts), rows[i].ramp, std::string("9:30"), true, false}));
    }
}

struct StepCase {
    const char* json;
    const char* duration;
    bool miles;
};

TEST(DraftPlanReaderTest, WritesLengthsBackAsTheCreatorShowsThem) {
    // Seconds are cut, not rounded: 90.7 gives 1:30. A negative length has the sign in both parts,
    // as -570 is -9 minutes and -30 seconds. Metres keep one decimal, 400.75 becoming 400.8. With
    // several keys, metres or a mark win over miles, and miles over seconds, yet a "miles" key
    // sets the flag even when its number is not the one shown.
    const StepCase cases[] = {
        {R"({"seconds": 90.7})", "1:30", false},
        {R"({"seconds": 5400})", "1:30:00", false},
        {R"({"seconds": -570})", "-9:-30", false},
        {R"({})", "0:00", false},
        {R"({"miles": 1.5})", "1.5", true},
        {R"({"meters": 400})", "400 m", false},
        {R"({"meters": 400.75})", "400.8 m", false},
        {R"({"untilMiles": 9})", "to 9 mi", false},
        {R"({"untilMiles": 9, "miles": 2})", "to 9 mi", true},
        {R"({"meters": 800, "miles": 0.5, "seconds": 60})", "800 m", true},
        {R"({"miles": 0.5, "seconds": 60})", "0.5", true},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.json);
        const DraftStep step = stepOf(c.json);
        EXPECT_EQ(step.duration, c.duration);
        EXPECT_EQ(step.miles, c.miles);
    }
}

TEST(DraftPlanReaderTest, FillsTargetsAndFlagsFromTheStepOrTheirDefaults) {
    // Fractions are cut toward zero, so -20.9 gives -20 and not -21. No key says "ramp": an end
    // value in the step is what turns the flag on.
    const DraftStep cut = stepOf(R"({"watts": 150.7, "toWatts": -20.9})");
    EXPECT_EQ(cut.watts, "150");
    EXPECT_EQ(cut.toWatts, "-20");
    EXPECT_TRUE(cut.ramp);

    // A null counts as a missing key, so the defaults stay. The expected step borrows the id
    // because each step read gets a new one and equality covers it.
    const DraftStep bare = stepOf(R"({"name": null, "watts": null})");
    EXPECT_EQ(bare, (DraftStep{.id = bare.id, .duration = "0:00"}));  // "150" watts and "9:30" pace included

    // An end pace makes a ramp just as end watts do, and the start keeps its default when only the
    // end is given.
    const DraftStep run = stepOf(R"({"toPace": "8:00"})");
    EXPECT_EQ(run.pace, "9:30");
    EXPECT_EQ(run.toPace, "8:00");
    EXPECT_TRUE(run.ramp);

    // The plan's "erg" is the default for its steps, and a step's own key wins over it. Without
    // either key the flag is true, as the template test shows.
    EXPECT_FALSE(stepOf("{}", R"("erg": false, )").erg);
    EXPECT_TRUE(stepOf(R"({"erg": true})", R"("erg": false, )").erg);
    EXPECT_FALSE(stepOf(R"({"erg": false})").erg);
}

TEST(DraftPlanReaderTest, ReadsThePlanKeysAndIgnoresTheOthers) {
    const auto draft = DraftPlan::from(
        R"({"version": "any", "ftpTest": 3, "extra": [1], "name": "Hills", "sport": "run", "hideClock": true,
            "steps": []})");
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->name, "Hills");
    EXPECT_EQ(draft->sport, PlanSport::Run);
    EXPECT_TRUE(draft->hideClock);
    EXPECT_TRUE(draft->entries.empty());

    // The sport is matched by case: "Run" is not "run" and falls back to Bike without failing the
    // read. A missing name reads as empty, not as the "New workout" of a fresh draft.
    const auto unnamed = DraftPlan::from(R"({"sport": "Run", "steps": []})");
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->name, "");
    EXPECT_EQ(unnamed->sport, PlanSport::Bike);
    EXPECT_FALSE(unnamed->hideClock);
}

TEST(DraftPlanReaderTest, ReadsBlocksAsWrittenWithoutNestingThem) {
    const auto draft = DraftPlan::from(R"({"steps": [
        {"repeat": 4},
        {"repeat": -2, "steps": [{"seconds": 60}, {"repeat": 2, "steps": [{"seconds": 1}], "seconds": 120}]},
        {"steps": [{"seconds": 1}], "seconds": 30},
        {"repeat": 2.0, "steps": []}
    ]})");
    ASSERT_TRUE(draft);
    ASSERT_EQ(draft->entries.size(), 4u);
    // The "repeat" key alone makes a block, even with no steps list beside it.
    EXPECT_TRUE(draft->entries[0].isBlock);
    EXPECT_EQ(draft->entries[0].repeatCount, "4");
    EXPECT_TRUE(draft->entries[0].steps.empty());

    const DraftEntry& block = draft->entries[1];
    // The count is kept as text without a range check, so -2 comes through here; the writer is
    // what refuses counts below 1.
    EXPECT_EQ(block.repeatCount, "-2");
    ASSERT_EQ(block.steps.size(), 2u);
    EXPECT_EQ(block.steps[0].duration, "1:00");
    EXPECT_EQ(block.steps[1].duration, "2:00");  // an inner block becomes one step of its own keys

    EXPECT_FALSE(draft->entries[2].isBlock);  // "steps" without "repeat" is a single step
    ASSERT_EQ(draft->entries[2].steps.size(), 1u);
    // The length comes from the entry's own "seconds", 30, and the 1-second step in its list is
    // dropped.
    EXPECT_EQ(draft->entries[2].steps[0].duration, "0:30");
    // A count written as 2.0 is a whole number and passes, while 1.5 is refused in the test below.
    EXPECT_EQ(draft->entries[3].repeatCount, "2");

    EXPECT_NE(draft->entries[0].id, draft->entries[1].id);
    EXPECT_NE(block.steps[0].id, block.steps[1].id);
}

TEST(DraftPlanReaderTest, GivesNothingForTextItCannotRead) {
    // One value of the wrong type refuses the whole text, wherever it sits. That holds even for
    // the steps of an inner block, which would be dropped on a good read: the number for "pace"
    // two levels down is enough. 9223372036854775808 is 2^63, one more than a signed 64-bit
    // integer holds.
    const char* const texts[] = {
        "",
        "not json",
        "[]",
        R"({"name": "No steps"})",
        R"({"steps": null})",
        R"({"steps": {}})",
        R"({"steps": [3]})",
        R"({"steps": [{"watts": "150"}]})",
        R"({"steps": [{"name": 7}]})",
        R"({"steps": [{"erg": 1}]})",
        R"({"steps": [{"repeat": 1.5, "steps": []}]})",
        R"({"steps": [{"repeat": 9223372036854775808, "steps": []}]})",
        R"({"steps": [{"repeat": 2, "steps": [{"repeat": 2, "steps": [{"pace": 5}]}]}]})",
        R"({"steps": [{"seconds": 1e19}]})",
        R"({"steps": [{"watts": -1e19}]})",
        R"({"steps": [{"toWatts": 9223372036854775808}]})",
        R"({"sport": 1, "steps": []})",
        R"({"hideClock": "yes", "steps": []})",
        R"({"steps": []} trailing)",
    };
    for (const char* text : texts) EXPECT_FALSE(DraftPlan::from(text).has_value()) << text;

    // The largest whole number below 2^63 that a double holds still fits.
    EXPECT_TRUE(DraftPlan::from(R"({"steps": [{"seconds": 9223372036854774784}]})").has_value());
}

}  // namespace
