// The draft plan model: its defaults and templates, the sport switch and the miles toggle.
#include <gtest/gtest.h>

#include <set>

#include "WorkoutCreator/DraftPlan.hpp"
#include "draft_support.hpp"

namespace {

using plan::PlanSport;

// One expected entry of a template. What is the same in all rows, such as the erg flag or the
// empty end pace, is checked in expectTemplate instead.
struct TemplateRow {
    const char* name;
    const char* duration;
    const char* watts;
    const char* toWatts;
    const char* pace;
    bool ramp;
};

void expectTemplate(const std::vector<DraftEntry>& entries, const std::vector<TemplateRow>& rows) {
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves this helper
    // but not the test that called it, so later checks there still run.
    ASSERT_EQ(entries.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const DraftEntry& entry = entries[i];
        EXPECT_FALSE(entry.isBlock);
        // Single entries carry the default count too, so one that is turned into a block starts at
        // 3 rounds.
        EXPECT_EQ(entry.repeatCount, "3");
        ASSERT_EQ(entry.steps.size(), 1u);
        const DraftStep& step = entry.steps[0];
        EXPECT_EQ(step.name, rows[i].name);
        EXPECT_EQ(step.duration, rows[i].duration);
        EXPECT_EQ(step.watts, rows[i].watts);
        EXPECT_EQ(step.toWatts, rows[i].toWatts);
        EXPECT_EQ(step.pace, rows[i].pace);
        EXPECT_EQ(step.toPace, "");
        EXPECT_EQ(step.ramp, rows[i].ramp);
        EXPECT_TRUE(step.erg);
        EXPECT_FALSE(step.miles);
    }
}

// Rows of both templates fill watts as well as pace, since a step keeps the fields of the other
// sport. The bike rows hold the default pace, and the run rows the default 150 watts.
const std::vector<TemplateRow> bikeTemplate = {
    {"Warmup", "10:00", "120", "180", "9:30", true},
    {"Main", "20:00", "200", "", "9:30", false},
    {"Cooldown", "5:00", "110", "", "9:30", false},
};
const std::vector<TemplateRow> runTemplate = {
    {"Main", "25:00", "150", "", "9:30", false},
    {"Cooldown", "5:00", "150", "", "11:30", false},
};

TEST(DraftPlanTest, StartsAsANamedBikePlanOfTheBikeTemplate) {
    const DraftPlan draft;
    EXPECT_EQ(draft.name, "New workout");
    EXPECT_EQ(draft.sport, PlanSport::Bike);
    EXPECT_FALSE(draft.hideClock);
    expectTemplate(draft.entries, bikeTemplate);
    expectTemplate(DraftPlan::starting(PlanSport::Run), runTemplate);

    const DraftStep step;
    // The id is copied because each new step draws its own. Fields not named here take the same
    // default on both sides, so this line pins just the four that are named.
    EXPECT_EQ(step, (DraftStep{.id = step.id, .duration = "5:00", .watts = "150", .pace = "9:30", .erg = true}));
    const DraftEntry entry;
    EXPECT_FALSE(entry.isBlock);
    EXPECT_EQ(entry.repeatCount, "3");
    EXPECT_TRUE(entry.steps.empty());
}

TEST(DraftPlanTest, GivesEveryEntryAndStepANewIdOnEveryCall) {
    const auto first = idsOf(DraftPlan::starting(PlanSport::Bike));
    const auto second = idsOf(DraftPlan::starting(PlanSport::Bike));
    std::set<std::string> texts;
    for (const auto& id : first) texts.insert(id.text());
    for (const auto& id : second) texts.insert(id.text());
    // The set drops repeats, so the sizes agree only if no id occurs twice, within one call or
    // across the two.
    EXPECT_EQ(texts.size(), first.size() + second.size());
    // Random ids are version 4 UUIDs of the RFC 4122 variant.
    const std::string text = first.front().text();
    ASSERT_EQ(text.size(), 36u);
    // After groups of 8 and 4 digits and their hyphens, position 14 opens the third group with the
    // version, and 19 opens the fourth with the variant.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos);
}

TEST(DraftPlanTest, TakesIdsFromTheGeneratorInUse) {
    // This has to come before the draft, whose ids are drawn while it is built, and its guard has
    // to outlive that.
    CountingIds ids;
    const DraftPlan draft;
    // A step draws its id before the entry that holds it, so the first step has 1 and its entry 2.
    // Three entries with one step each use up 6.
    EXPECT_EQ(draft.entries[0].steps[0].id.text(), "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(draft.entries[0].id.text(), "00000000-0000-0000-0000-000000000002");
    EXPECT_EQ(ids.next, 6u);
}

TEST(DraftPlanTest, SwitchesAnUntouchedTemplateToTheOtherSportsTemplate) {
    DraftPlan draft;
    const auto bikeIds = idsOf(draft.entries);
    draft.switchSport(PlanSport::Run);
    EXPECT_EQ(draft.sport, PlanSport::Run);
    expectTemplate(draft.entries, runTemplate);
    // Going back builds the bike template anew instead of restoring the old entries, which is why
    // the ids differ from the first ones.
    draft.switchSport(PlanSport::Bike);
    expectTemplate(draft.entries, bikeTemplate);
    EXPECT_NE(idsOf(draft.entries), bikeIds);

    // The same sport changes nothing, not even the ids.
    const DraftPlan before = draft;
    draft.switchSport(PlanSport::Bike);
    EXPECT_EQ(draft, before);
}

TEST(DraftPlanTest, KeepsEditedEntriesWhenSwitchingAndFillsRampEnds) {
    struct Case {
        const char* what;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*edit)(DraftPlan&);
    };
    // Each edit is one small difference that makes the draft no longer the untouched template, so
    // a switch has to keep the entries. None of them alters the lengths, paces or ramp flags
    // checked after it.
    const Case edits[] = {
        {"a blank after a name", [](DraftPlan& d) { d.entries[1].steps[0].name += " "; }},
        {"the erg flag", [](DraftPlan& d) { d.entries[2].steps[0].erg = false; }},
        {"a block", [](DraftPlan& d) { d.entries[2].isBlock = true; }},
        {"a step more", [](DraftPlan& d) { d.entries.push_back(DraftEntry{.steps = {DraftStep{}}}); }},
    };
    for (const Case& c : edits) {
        SCOPED_TRACE(c.what);
        DraftPlan draft;
        c.edit(draft);
        // Taken after the edit, because the last case adds an entry with ids of its own.
        const auto ids = idsOf(draft.entries);
        draft.switchSport(PlanSport::Run);
        EXPECT_EQ(idsOf(draft.entries), ids);
        EXPECT_EQ(draft.entries[0].steps[0].toPace, "9:30");  // the ramp's end from its start
        EXPECT_EQ(draft.entries[1].steps[0].toPace, "");      // not a ramp
    }

    DraftPlan run{.sport = PlanSport::Run, .entries = DraftPlan::starting(PlanSport::Run)};
    // A blank end counts as empty, so the switch to bike fills it with the start of 210 watts.
    run.entries[0].steps[0] = DraftStep{.watts = "210", .toWatts = " ", .ramp = true};
    // A bike step has no miles, so they become time through the pace: 1.5 × 570 s = 855 s, which
    // is 14:15, and the flag is cleared.
    run.entries[1].steps[0] = DraftStep{.duration = "1.5", .pace = "9:30", .miles = true};
    run.switchSport(PlanSport::Bike);
    EXPECT_EQ(run.entries[0].steps[0].toWatts, "210");
    EXPECT_EQ(run.entries[1].steps[0].duration, "14:15");
    EXPECT_FALSE(run.entries[1].steps[0].miles);
}

TEST(DraftPlanTest, LeavesDistancesTypedWithUnitsWhenSwitchingToBike) {
    DraftPlan run{.sport = PlanSport::Run,
                  .entries = {DraftEntry{.steps = {DraftStep{.duration = "1.5 mi"}, DraftStep{.duration = "to 9 mi"}}}}};
    // The miles flag is off here and the unit is part of the text, so the switch converts nothing.
    // The writer would refuse such a length on a bike step and name its number, which leaves the
    // change to the user.
    run.switchSport(PlanSport::Bike);
    EXPECT_EQ(run.entries[0].steps[0].duration, "1.5 mi");
    EXPECT_EQ(run.entries[0].steps[1].duration, "to 9 mi");
}

struct ToggleCase {
    const char* duration;
    const char* pace;
    bool miles;
    const char* after;  // the length after the toggle; the flag always flips
};

TEST(DraftPlanTest, TogglesBetweenTimeAndMilesThroughThePace) {
    // 30:00 is 1800 s, and 1800 / 570 = 3.158 is kept as 3.16; going back, 3.16 × 570 = 1801.2 s
    // gives 30:01, so a round trip can shift the length a little. With an empty, zero or
    // unreadable pace, or a length that is no usable number, the text stays as typed. A negative
    // distance is still converted.
    const ToggleCase cases[] = {
        {"30:00", "9:30", false, "3.16"},
        {"3.16", "9:30", true, "30:01"},
        {" 1.5 mi ", "9:30", true, "14:15"},
        {"1:30:00", "10:00", false, "9"},
        {"20", "7:30", true, "2:30:00"},
        {"30:00", "", false, "30:00"},
        {"30:00", "0:00", false, "30:00"},
        {"30:00", "fast", false, "30:00"},
        {"half an hour", "9:30", false, "half an hour"},
        {"far", "9:30", true, "far"},
        {"inf", "9:30", true, "inf"},
        {"nan", "9:30", true, "nan"},
        {"1e300", "9:30", true, "1e300"},
        {"-1", "9:30", true, "-9:-30"},
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(std::string(c.duration) + " at " + c.pace);
        DraftStep step{.duration = c.duration, .pace = c.pace, .miles = c.miles};
        step.toggleMiles();
        EXPECT_EQ(step.duration, c.after);
        // The flag flips even where the length could not be converted, so the text may then not
        // suit its new unit.
        EXPECT_EQ(step.miles, !c.miles);
    }
}

}  // namespace
