/*
 * Checks where in a plan a cursor call lands for given engine seconds and workout metres. Each
 * test reads a plan from JSON, asks for one or more moments and compares the returned PlanCursor.
 * The plan remembers the steps it has passed and when they began, so the order of calls within a
 * test matters: later moments carry on from there, while begin or an earlier moment starts over.
 * The last test drives random plans and checks only what must hold at every tick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "plan/workout_plan.hpp"
#include "support/pace.hpp"

using plan::PlanCursor;
using plan::WorkoutPlan;

namespace {

// Returns null after recording the parser's message when the plan is refused. It uses EXPECT
// because a fatal ASSERT cannot be used in a function that returns a value.
std::shared_ptr<WorkoutPlan> read(const std::string& json) {
    auto result = WorkoutPlan::parse(json, std::nullopt);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message());
    return result.ok() ? result.value() : nullptr;
}

// What one cursor call should report (a NaN or absent value is not looked at).
struct Expect {
    // The two arguments that check hands to cursor, in that order.
    double s, d;
    std::uint32_t index;
    bool finished;
    double elapsed;
    double target;
    // Compared like the other fields, so nullopt demands that the cursor reports no next target.
    std::optional<double> next_target;
    double remaining_in_plan;
    double fraction_through_plan;
};

// Takes the plan as non-const because a cursor call moves its progress on. The trace names the
// arguments, since the rows of a table fail on the same lines.
void check(WorkoutPlan& plan, const Expect& e) {
    SCOPED_TRACE(testing::Message() << "cursor(" << e.s << ", " << e.d << ")");
    const PlanCursor c = plan.cursor(e.s, e.d);
    EXPECT_EQ(c.step_index, e.index);
    EXPECT_EQ(c.finished, e.finished);
    EXPECT_DOUBLE_EQ(c.elapsed_in_step, e.elapsed);
    EXPECT_DOUBLE_EQ(c.target, e.target);
    EXPECT_EQ(c.next_target, e.next_target);
    EXPECT_DOUBLE_EQ(c.remaining_in_plan, e.remaining_in_plan);
    EXPECT_DOUBLE_EQ(c.fraction_through_plan, e.fraction_through_plan);
}

}  // namespace

TEST(PlanCursor, TimedStepsBoundariesBelongToTheNextStep) {
    auto plan = read(R"({"sport": "bike", "steps": [{"seconds": 60, "watts": 100},
                                                   {"seconds": 60, "watts": 100, "toWatts": 200}]})");
    // At 90 s the ramp is half done, 100 + 100 * 30/60 = 150 W, with 30 of 120 s left, so the
    // fraction is 1 - 30/120 = 0.75. From 120 s on the cursor stays on the last step with elapsed
    // held at 60. While step 0 runs, next is the ramp's start value, not its end.
    const Expect table[] = {
        // s, d, index, finished, elapsed, target, next, remaining in plan, fraction through plan
        {0, 0, 0, false, 0, 100, 100.0, 120, 0},
        {30, 0, 0, false, 30, 100, 100.0, 90, 0.25},
        {60, 0, 1, false, 0, 100, std::nullopt, 60, 0.5},
        {90, 0, 1, false, 30, 150, std::nullopt, 30, 0.75},
        {120, 0, 1, true, 60, 200, std::nullopt, 0, 1},
        {500, 0, 1, true, 60, 200, std::nullopt, 0, 1},
    };
    for (const auto& e : table) check(*plan, e);

    const PlanCursor mid = plan->cursor(90, 0);
    EXPECT_EQ(mid.step_count, 2u);
    EXPECT_DOUBLE_EQ(mid.fraction_through_step, 0.5);
    EXPECT_DOUBLE_EQ(mid.remaining_in_step, 30);
    EXPECT_FALSE(mid.remaining_meters);
    EXPECT_EQ(mid.step, plan->steps()[1]);

    const PlanCursor done = plan->cursor(120, 0);
    EXPECT_DOUBLE_EQ(done.remaining_in_step, 0);
    EXPECT_DOUBLE_EQ(done.fraction_through_step, 1);
    EXPECT_FALSE(done.remaining_meters);
}

TEST(PlanCursor, OneCallPassesSeveralStepsAndAnEarlierMomentCutsBack) {
    auto plan = read(R"({"sport": "bike", "steps": [{"seconds": 60, "watts": 100}, {"seconds": 60, "watts": 200}]})");
    check(*plan, {500, 0, 1, true, 60, 200, std::nullopt, 0, 1});
    // The plan was already finished by the call at 500. Going back to 30 s must return to step 0,
    // with 30 + 60 = 90 s left.
    check(*plan, {30, 0, 0, false, 30, 100, 200.0, 90, 0.25});
    check(*plan, {61, 0, 1, false, 1, 200, std::nullopt, 59, 1 - 59.0 / 120});
}

TEST(PlanCursor, DistanceStepsEndByDistanceAndHandOnTheTimeOfTheCall) {
    // 400 m at 4:00 per mile, then 60 s.
    auto plan = read(R"({"sport": "run", "steps": [{"meters": 400, "pace": "4:00"}, {"seconds": 60, "pace": "8:00"}]})");
    // mps turns seconds per mile into metres per second, here 1609.344 / 240 = 6.7056.
    const double fast = mps(240);

    // Progress follows distance, not time: 90 s have gone although 400 m at this pace is planned
    // at about 59.7 s. The last metre is 1/400 of that estimate, about 0.15 s.
    const PlanCursor almost = plan->cursor(90, 399);
    EXPECT_EQ(almost.step_index, 0u);
    EXPECT_EQ(almost.remaining_meters, 1.0);
    EXPECT_DOUBLE_EQ(almost.fraction_through_step, 399.0 / 400);
    EXPECT_NEAR(almost.remaining_in_step, (1.0 / 400) * (400 / fast), 1e-9);
    EXPECT_DOUBLE_EQ(almost.elapsed_in_step, 90);
    EXPECT_NEAR(almost.remaining_in_plan, almost.remaining_in_step + 60, 1e-9);

    // This call fixes the start of the timed step at 95 s, so 154.9 is still inside its 60 s and
    // 155 ends it. Without this call the later ones would find another start.
    const PlanCursor second = plan->cursor(95, 401);
    EXPECT_EQ(second.step_index, 1u);
    EXPECT_DOUBLE_EQ(second.elapsed_in_step, 0);  // begun at (95, 400)
    EXPECT_FALSE(second.remaining_meters);
    EXPECT_FALSE(plan->cursor(154.9, 420).finished);

    const PlanCursor done = plan->cursor(155, 420);
    EXPECT_TRUE(done.finished);
    EXPECT_EQ(done.step_index, 1u);
}

TEST(PlanCursor, ARunRampMovesLinearlyWithDistance) {
    auto plan = read(R"({"sport": "run", "steps": [{"meters": 400, "pace": "8:00", "toPace": "6:00"}]})");
    // The ramp is linear in speed, not in minutes per mile: halfway between 3.3528 and 4.4704 m/s
    // is 3.9116 m/s.
    const double s = mps(480), e = mps(360);
    const PlanCursor half = plan->cursor(10, 200);
    EXPECT_DOUBLE_EQ(half.target, s + (e - s) * 0.5);
    EXPECT_EQ(half.remaining_meters, 200.0);
    EXPECT_EQ(half.next_target, std::nullopt);

    const PlanCursor done = plan->cursor(10, 400);
    EXPECT_TRUE(done.finished);
    EXPECT_EQ(done.remaining_meters, 0.0);
    EXPECT_DOUBLE_EQ(done.target, e);
    // A finished step reports its planned duration as elapsed, not the 10 s at which the call was
    // made.
    EXPECT_DOUBLE_EQ(done.elapsed_in_step, plan->steps()[0].duration);
}

TEST(PlanCursor, UntilStepsMeasureAgainstTheWorkoutDistance) {
    // 60 s, then until 1 mile, then 60 s.
    const std::string json = R"({"sport": "run", "steps": [{"seconds": 60, "pace": "8:00"},
                                  {"untilMiles": 1, "pace": "8:00"}, {"seconds": 60, "pace": "9:00"}]})";
    {
        SCOPED_TRACE("mark already passed when the step is reached: it takes no time");
        // Each block reads its own plan, since progress from one would carry over into the next.
        auto plan = read(json);
        // One mile is 1609.344 m, so at 2000 m the until step is skipped within the same call and
        // the third step begins at 60 s.
        const PlanCursor c = plan->cursor(60, 2000);
        EXPECT_EQ(c.step_index, 2u);
        EXPECT_DOUBLE_EQ(c.elapsed_in_step, 0);
        EXPECT_FALSE(c.finished);
    }
    {
        SCOPED_TRACE("reached at 1000 m: the cursor carries the real length, the plan keeps the estimate");
        auto plan = read(json);
        // From 1000 m the mark is 1609.344 - 1000 = 609.344 m away, and that becomes the length of
        // the step inside the cursor. The plan's own step keeps its estimate, a mile less 60 s at
        // 8:00 pace: 1609.344 - 201.168 = 1408.176 m.
        const PlanCursor c = plan->cursor(60, 1000);
        ASSERT_EQ(c.step_index, 1u);
        EXPECT_NEAR(*c.step.distance_meters, 609.344, 1e-9);
        EXPECT_NEAR(c.step.duration, 609.344 / mps(480), 1e-9);
        EXPECT_NEAR(*c.remaining_meters, 609.344, 1e-9);
        EXPECT_DOUBLE_EQ(*plan->steps()[1].distance_meters, plan::METERS_PER_MILE - 60 * mps(480));

        // 1000 + 609.344 / 2 = 1304.672, the middle of the measured length, not of the estimate.
        const PlanCursor later = plan->cursor(100, 1304.672);
        EXPECT_EQ(later.step_index, 1u);
        EXPECT_NEAR(later.fraction_through_step, 0.5, 1e-12);

        const PlanCursor after = plan->cursor(200, 1610);
        EXPECT_EQ(after.step_index, 2u);
        EXPECT_DOUBLE_EQ(after.elapsed_in_step, 0);  // begun at the call that saw the mark
    }
    {
        SCOPED_TRACE("a plan that ends with a passed until step finishes");
        auto plan = read(R"({"sport": "run", "steps": [{"seconds": 60, "pace": "8:00"}, {"untilMiles": 1, "pace": "8:00"}]})");
        // No step follows, so the cursor stays on the skipped step, finished and with nothing
        // left.
        const PlanCursor c = plan->cursor(60, 2000);
        EXPECT_TRUE(c.finished);
        EXPECT_EQ(c.step_index, 1u);
        EXPECT_EQ(c.remaining_meters, 0.0);
    }
}

TEST(PlanCursor, BeginRestartsThePlanUntilAskedAboutAnEarlierMoment) {
    auto plan = read(R"({"sport": "bike", "steps": [{"seconds": 600, "watts": 100}, {"seconds": 600, "watts": 200}]})");
    // Moves the plan into step 1 first, so that the checks after begin show the earlier progress
    // is gone.
    plan->cursor(700, 0);  // somewhere in step 1
    plan->begin(300, 1500);
    check(*plan, {300, 1500, 0, false, 0, 100, 200.0, 1200, 0});
    // Time counts from the begin mark: 960 - 300 = 660 s, which is 60 s into step 1 with 540 of
    // 1200 s left.
    check(*plan, {960, 1500, 1, false, 60, 200, std::nullopt, 540, 1 - 540.0 / 1200});
    // Before the begin mark: the plan starts over at (0, 0).
    check(*plan, {299, 1500, 0, false, 299, 100, 200.0, 901, 1 - 901.0 / 1200});
}

TEST(PlanCursor, RemainingInPlanCountsLaterDistanceStepsByTheirEstimates) {
    auto plan = read(R"({"sport": "run", "steps": [{"seconds": 120, "pace": "8:00"}, {"miles": 1, "pace": "8:00"},
                                                  {"untilMiles": 3, "pace": "10:00"}]})");
    const auto steps = plan->steps();
    EXPECT_DOUBLE_EQ(steps[1].duration, 480);
    // Three miles less 120 s at 8:00 pace (402.336 m) and less one mile leaves 2816.352 m, which
    // takes 1050 s at 10:00 pace.
    EXPECT_NEAR(steps[2].duration, (3 * plan::METERS_PER_MILE - 120 * mps(480) - plan::METERS_PER_MILE) / mps(600), 1e-9);
    const PlanCursor c = plan->cursor(20, 100);
    // 100 s of the first step, then 480 and 1050 s, gives 1630 of 1650 s. The 100 m really covered
    // do not change the later estimates.
    EXPECT_DOUBLE_EQ(c.remaining_in_plan, 100 + steps[1].duration + steps[2].duration);
    EXPECT_DOUBLE_EQ(c.fraction_through_plan, 1 - c.remaining_in_plan / plan->total_duration());
}

// For any non-decreasing sequence of (engine seconds, metres), the step index never goes back and stays in
// range, whatever mix of timed, distance and until steps the plan has.
TEST(PlanCursor, StepIndexNeverDecreasesAlongAMovingWorkout) {
    // A fixed seed with plain modulo gives the same plans on every standard library, which the
    // standard distributions would not.
    std::mt19937 random(20261216);
    // The mix includes half-second steps, of which one tick can pass several, and half-mile marks
    // that may already lie behind when their step is reached.
    const char* kinds[] = {R"({"seconds": 30, "pace": "8:00"})", R"({"meters": 200, "pace": "7:00", "toPace": "6:00"})",
                           R"({"untilMiles": 0.5, "pace": "9:00"})", R"({"seconds": 0.5, "pace": "8:00"})",
                           R"({"miles": 0.1, "pace": "3:00"})"};
    for (int round = 0; round < 200; ++round) {
        std::string steps;
        const int count = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i) steps += std::string(i ? "," : "") + kinds[random() % std::size(kinds)];
        auto plan = read(R"({"sport": "run", "steps": [)" + steps + "]}");
        ASSERT_TRUE(plan);
        if (random() % 2) plan->begin(0, 0);

        double s = 0, d = 0;
        std::uint32_t last_index = 0;
        bool was_finished = false;
        for (int tick = 0; tick < 300; ++tick) {
            s += (random() % 4) * 0.5;               // the engine sometimes stands still
            // The comparison counts as 0 or 1, so no distance builds up before the engine has
            // first moved.
            d += (random() % 5) * 1.7 * (s > 0);     // distance sometimes does
            const PlanCursor c = plan->cursor(s, d);
            ASSERT_LT(c.step_index, c.step_count);
            ASSERT_EQ(c.step_count, static_cast<std::uint32_t>(count));
            ASSERT_GE(c.step_index, last_index) << "round " << round << " tick " << tick;
            // Once finished, a plan must stay finished for the rest of the workout.
            ASSERT_TRUE(!was_finished || c.finished);
            if (c.finished) {
                ASSERT_EQ(c.step_index, c.step_count - 1);
            }
            ASSERT_GE(c.fraction_through_plan, 0.0);
            ASSERT_LE(c.fraction_through_plan, 1.0);
            ASSERT_GE(c.fraction_through_step, 0.0);
            ASSERT_LE(c.fraction_through_step, 1.0);
            last_index = c.step_index;
            was_finished = c.finished;
        }
    }
}
