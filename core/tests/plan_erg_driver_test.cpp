/*
 * Checks how PlanErgDriver turns a plan cursor into an action: write a target, release, or leave
 * things alone. Most tests feed it cursors made by at_step and compare the returned ErgAction; the
 * ramp test takes them from a parsed plan. The driver remembers whether it holds a target, what it
 * last wrote and when, and the user's offset, so each test makes its own driver and the order and
 * times of the calls are part of what is checked. Captured log messages show which of these events
 * are reported.
 */
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "plan/erg_driver.hpp"
#include "plan/workout_plan.hpp"
#include "support/log_capture.hpp"

namespace plan {
// GoogleTest finds this through the argument's namespace, which is why it sits in plan, and failed
// comparisons then show readable actions. The names are indexed by kind, so they must stay in the
// order of the enumerators.
void PrintTo(const ErgAction& action, std::ostream* out) {
    const char* kinds[] = {"NoChange", "SetTarget", "Release"};
    *out << kinds[static_cast<int>(action.kind)] << "(" << action.watts << ", " << action.reason << ")";
}
}  // namespace plan

using plan::ErgAction;
using plan::PlanCursor;
using plan::PlanErgDriver;
using plan::PlanSport;
using testing_support::LogCapture;

namespace {

// Start and end are equal, so the step is a held one and not a ramp. The count of 4 is what shows
// up in messages such as "Plan step 1/4".
PlanCursor at_step(std::uint32_t index, double target, bool erg = true, bool finished = false) {
    PlanCursor c;
    c.step_index = index;
    c.step_count = 4;
    c.step.erg = erg;
    c.step.start_value = target;
    c.step.end_value = target;
    c.target = target;
    c.finished = finished;
    return c;
}

struct Row {
    const char* what;
    PlanSport sport;
    bool finished;
    // Empty follows the step, true forces ERG even through a free ride, and false is a pause.
    std::optional<bool> manual_override;
    bool step_erg;
    bool engine_running;
    bool holding;  // a target of 200 W was written on this step 100 s earlier
    ErgAction expected;
    bool holding_after;
};

class ErgDecision : public testing::TestWithParam<Row> {};

// The rows show which condition wins. A run never yields an action here, not even when finished.
// On a bike, a finished plan releases although the override is true, and after that come the pause
// and the free ride. A stopped engine keeps a held target unchanged, but does not prevent the
// first write when nothing is held.
const Row rows[] = {
    {"run", PlanSport::Run, false, true, true, true, true, ErgAction::no_change(), true},
    {"run, finished", PlanSport::Run, true, std::nullopt, true, true, true, ErgAction::no_change(), true},
    {"finished, holding", PlanSport::Bike, true, true, true, true, true, ErgAction::release(plan::RELEASE_PLAN_COMPLETE), false},
    {"finished, not holding", PlanSport::Bike, true, true, true, true, false, ErgAction::no_change(), false},
    {"paused, holding", PlanSport::Bike, false, false, true, true, true, ErgAction::release(plan::RELEASE_PAUSED), false},
    {"paused, not holding", PlanSport::Bike, false, false, true, true, false, ErgAction::no_change(), false},
    {"free ride, holding", PlanSport::Bike, false, std::nullopt, false, true, true, ErgAction::release(plan::RELEASE_FREE_RIDE), false},
    {"free ride, not holding", PlanSport::Bike, false, std::nullopt, false, true, false, ErgAction::no_change(), false},
    {"engine stopped, holding", PlanSport::Bike, false, std::nullopt, true, false, true, ErgAction::no_change(), true},
    {"forced, engine stopped, holding", PlanSport::Bike, false, true, false, false, true, ErgAction::no_change(), true},
    {"engine stopped, not holding", PlanSport::Bike, false, std::nullopt, true, false, false, ErgAction::set_target(250), true},
    {"held step, holding", PlanSport::Bike, false, std::nullopt, true, true, true, ErgAction::set_target(250), true},
    {"forced through a free ride", PlanSport::Bike, false, true, false, true, false, ErgAction::set_target(250), true},
};

// Parameter names may hold only letters, digits and underscores, so the index is used and the
// readable text goes into the trace instead.
INSTANTIATE_TEST_SUITE_P(Table, ErgDecision, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

}  // namespace

TEST_P(ErgDecision, FollowsTheDecisionTable) {
    const Row& row = GetParam();
    SCOPED_TRACE(row.what);
    auto driver = PlanErgDriver::create();
    if (row.holding) {
        // Writes 200 W at 0 s to put the driver into the holding state. The call under test comes
        // at 100 s with 250 W, so neither the 5 s spacing nor an equal value can be the cause of a
        // NoChange.
        ASSERT_EQ(driver->action(at_step(0, 200), PlanSport::Bike, true, std::nullopt, 0.0), ErgAction::set_target(200));
    }
    const PlanCursor cursor = at_step(0, 250, row.step_erg, row.finished);
    EXPECT_EQ(driver->action(cursor, row.sport, row.engine_running, row.manual_override, 100.0), row.expected);
    EXPECT_EQ(driver->is_holding(), row.holding_after);
}

TEST(PlanErgDriver, TargetsGoInFiveWattStepsPlusTheOffsetNeverBelowZero) {
    struct Case {
        double target;
        std::int32_t offset;
        std::int32_t written;
    };
    // 152.4 / 5 = 30.48 rounds down to 150, while 152.5 and 147.5 sit on a half and go up to 155
    // and 150. The offset comes on top and the sum stops at 0, so 150 - 200 gives 0. NaN counts as
    // 0 W before the offset, and 1e12 + 200 stops at the largest 32-bit value instead of wrapping.
    const Case cases[] = {
        {152.4, 0, 150},
        {152.5, 0, 155},
        {147.5, 0, 150},
        {150, -200, 0},
        {0, 15, 15},
        {std::numeric_limits<double>::quiet_NaN(), 20, 20},
        {std::numeric_limits<double>::quiet_NaN(), -20, 0},
        {1e12, 200, std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases) {
        // A new driver for each case, because the offset adds up and the last write would affect
        // the next action.
        auto driver = PlanErgDriver::create();
        driver->adjust_offset(c.offset);
        EXPECT_EQ(driver->action(at_step(0, c.target), PlanSport::Bike, true, std::nullopt, 0.0),
                  ErgAction::set_target(c.written))
            << c.target << " W with offset " << c.offset;
    }
}

TEST(PlanErgDriver, ARampIsWrittenEveryFiveSecondsInFiveWattSteps) {
    LogCapture capture;
    auto workout = plan::WorkoutPlan::parse(R"({"sport": "bike", "steps": [{"seconds": 60, "watts": 100, "toWatts": 200}]})",
                                            std::nullopt)
                       .value();
    auto driver = PlanErgDriver::create();
    std::vector<std::pair<double, ErgAction>> written;
    // Half seconds are exact in binary, so the calls hit 5, 10 and so on exactly and the times can
    // be compared with ==.
    for (double t = 0; t <= 62; t += 0.5) {
        const ErgAction action = driver->action(workout->cursor(t, 0), PlanSport::Bike, true, std::nullopt, t);
        if (action.kind != ErgAction::Kind::NoChange) written.emplace_back(t, action);
    }
    // At 5 s the ramp is at 100 + 100 * 5/60 = 108.3 W, written as 110; at 10 s it is at 116.7 W,
    // written as 115. At 60 s the plan is finished, so a release comes in place of 200 W, and the
    // calls up to 62 s add nothing.
    const std::vector<std::pair<double, ErgAction>> expected = {
        {0, ErgAction::set_target(100)},  {5, ErgAction::set_target(110)},  {10, ErgAction::set_target(115)},
        {15, ErgAction::set_target(125)}, {20, ErgAction::set_target(135)}, {25, ErgAction::set_target(140)},
        {30, ErgAction::set_target(150)}, {35, ErgAction::set_target(160)}, {40, ErgAction::set_target(165)},
        {45, ErgAction::set_target(175)}, {50, ErgAction::set_target(185)}, {55, ErgAction::set_target(190)},
        {60, ErgAction::release(plan::RELEASE_PLAN_COMPLETE)},
    };
    EXPECT_EQ(written, expected);
    // The step is logged once, when first written; the release says why.
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Plan step 1/1: ERG target 100 W", "Plan complete — ERG released"}));
    EXPECT_EQ(capture.records()[0].target, "plan");
    EXPECT_EQ(capture.records()[0].level, logging::LogLevel::Info);
}

TEST(PlanErgDriver, NewStepsAndOffsetChangesAreWrittenAtOnce) {
    LogCapture capture;
    auto driver = PlanErgDriver::create();
    EXPECT_EQ(driver->action(at_step(0, 200), PlanSport::Bike, true, std::nullopt, 0.0), ErgAction::set_target(200));
    // The value differs, but only 4.9 s have passed since the write on this same step, so it has
    // to wait.
    EXPECT_EQ(driver->action(at_step(0, 230), PlanSport::Bike, true, std::nullopt, 4.9), ErgAction::no_change());
    // A new step writes within 5 s, even with an unchanged value, and is logged.
    EXPECT_EQ(driver->action(at_step(1, 200), PlanSport::Bike, true, std::nullopt, 1.0), ErgAction::set_target(200));
    // Same step, same value, long after: nothing to write.
    EXPECT_EQ(driver->action(at_step(1, 200), PlanSport::Bike, true, std::nullopt, 60.0), ErgAction::no_change());
    // adjust_offset returns the new total, not the change.
    EXPECT_EQ(driver->adjust_offset(5), 5);
    EXPECT_EQ(driver->action(at_step(1, 200), PlanSport::Bike, true, std::nullopt, 60.5), ErgAction::set_target(205));
    EXPECT_EQ(driver->adjust_offset(-15), -10);
    // Only 0.5 s after the last write: a changed offset does not wait for the 5 s spacing. The
    // total is 5 - 15 = -10, hence 190 W.
    EXPECT_EQ(driver->action(at_step(1, 200), PlanSport::Bike, true, std::nullopt, 61.0), ErgAction::set_target(190));
    EXPECT_EQ(driver->adjust_offset(10), 0);
    // An offset line gives the total after the change. Rewriting the target for a new offset does
    // not log the step again.
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Plan step 1/4: ERG target 200 W", "Plan step 2/4: ERG target 200 W",
                                                            "ERG offset +5 W", "ERG offset -10 W", "ERG offset +0 W"}));
}

TEST(PlanErgDriver, OffsetStaysWithinTwoHundredWattsAndResets) {
    auto driver = PlanErgDriver::create();
    EXPECT_EQ(driver->adjust_offset(500), 200);
    // Adding this to the 200 already reached would overflow 32 bits, so the sum has to be limited
    // without wrapping. The minimum added to -200 tests the other end.
    EXPECT_EQ(driver->adjust_offset(std::numeric_limits<std::int32_t>::max()), 200);
    EXPECT_EQ(driver->adjust_offset(-1000), -200);
    EXPECT_EQ(driver->adjust_offset(std::numeric_limits<std::int32_t>::min()), -200);
    EXPECT_EQ(driver->offset(), -200);
    driver->reset_offset();
    EXPECT_EQ(driver->offset(), 0);
}

TEST(PlanErgDriver, PausingReleasesOnceAndResumingWritesAgain) {
    LogCapture capture;
    auto driver = PlanErgDriver::create();
    const PlanCursor held = at_step(2, 180);
    EXPECT_EQ(driver->action(held, PlanSport::Bike, true, std::nullopt, 0.0), ErgAction::set_target(180));
    EXPECT_EQ(driver->action(held, PlanSport::Bike, true, false, 0.5), ErgAction::release(plan::RELEASE_PAUSED));
    EXPECT_FALSE(driver->is_holding());
    EXPECT_EQ(driver->action(held, PlanSport::Bike, true, false, 1.0), ErgAction::no_change());
    // A release forgets the last write: the same step and value go out again only 1.5 s after the
    // first write, and the step is logged a second time.
    EXPECT_EQ(driver->action(held, PlanSport::Bike, true, std::nullopt, 1.5), ErgAction::set_target(180));
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Plan step 3/4: ERG target 180 W", "ERG paused — tap to resume",
                                                            "Plan step 3/4: ERG target 180 W"}));
}

TEST(PlanErgDriver, ReleaseOwesOneStopOnly) {
    auto driver = PlanErgDriver::create();
    // Nothing is held yet, so there is nothing to give back.
    EXPECT_EQ(driver->release("Workout stopped"), ErgAction::no_change());
    driver->action(at_step(0, 200), PlanSport::Bike, true, std::nullopt, 0.0);
    EXPECT_TRUE(driver->is_holding());
    EXPECT_EQ(driver->release("Workout stopped"), ErgAction::release("Workout stopped"));
    EXPECT_FALSE(driver->is_holding());
    EXPECT_EQ(driver->release("Workout stopped"), ErgAction::no_change());

    driver->action(at_step(0, 200), PlanSport::Bike, true, std::nullopt, 10.0);
    // The finished cursor still has an ERG step and a target of 200 W, yet the first call releases
    // and the second finds nothing held.
    const PlanCursor done = at_step(3, 200, true, true);
    EXPECT_EQ(driver->action(done, PlanSport::Bike, true, std::nullopt, 11.0), ErgAction::release(plan::RELEASE_PLAN_COMPLETE));
    EXPECT_EQ(driver->action(done, PlanSport::Bike, true, std::nullopt, 12.0), ErgAction::no_change());
}
