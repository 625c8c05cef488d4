/*
 * Drives RampTestWatch with hand-made plan positions and power readings and checks exactly which
 * update reports the end of a ramp test, then compares the plans from builtin_plans() with literal
 * values. Each watch scenario is a table of readings fed in order to one new watch, so the
 * zero-power count and the memory of an earlier report carry from row to row but not from table to
 * table. The plan checks also need a log capture that exists before the plans are built.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "plan/builtin_plans.hpp"
#include "plan/ramp_test_watch.hpp"
#include "support/log_capture.hpp"

using plan::PlanCursor;
using plan::RampTestWatch;

namespace {

// The count of 26 matches the built-in ramp test checked below, so index 25 is its last step.
PlanCursor on_step(std::uint32_t index, bool finished = false) {
    PlanCursor c;
    c.step_index = index;
    c.step_count = 26;
    c.finished = finished;
    return c;
}

struct Reading {
    double now;
    std::uint32_t step;
    // An empty value means no reading arrived, which the watch treats differently from a measured
    // 0.0.
    std::optional<double> power;
    // The expected result of this one update, not a lasting state: it goes back to false on the
    // row after a report.
    bool over;
    bool finished = false;
};

void run_readings(const char* what, const std::vector<Reading>& readings) {
    SCOPED_TRACE(what);
    auto watch = RampTestWatch::create();
    for (const auto& r : readings) {
        EXPECT_EQ(watch->update(r.now, on_step(r.step, r.finished), r.power), r.over) << "at " << r.now;
    }
}

}  // namespace

TEST(RampTestWatch, SaysOnceThatTheRiderStoppedOrThePlanRanOut) {
    std::vector<Reading> warmup;
    // Halves are exact in binary, so the loop really reaches 60 and feeds 121 zero readings; step
    // 0 must stay silent through all of them.
    for (double t = 0; t <= 60; t += 0.5) warmup.push_back({t, 0, 0.0, false});
    run_readings("zero power in the warm-up", warmup);

    // The limit is inclusive: 101.9 is 1.9 s after the first zero and stays silent, 102.0 is 2 s
    // and reports.
    run_readings("two seconds at zero", {{100.0, 4, 0.0, false}, {101.9, 4, 0.0, false}, {102.0, 4, 0.0, true},
                                         {102.5, 4, 0.0, false}, {130.0, 4, -5.0, false}});
    // The gap at 101 discards the zero seen at 100. Counting starts again at 102, so the report
    // comes at 104 and not at 102.
    run_readings("a missing reading restarts the count", {{100, 4, 0.0, false}, {101, 4, std::nullopt, false},
                                                          {102, 4, 0.0, false}, {103.9, 4, 0.0, false},
                                                          {104, 4, 0.0, true}});
    run_readings("not a number counts as zero", {{100, 4, std::numeric_limits<double>::quiet_NaN(), false},
                                                 {102, 4, std::numeric_limits<double>::quiet_NaN(), true}});
    // Only the 150 W at 110 allows a second report; its two seconds run from 115 to 117.
    run_readings("riding again re-arms", {{100, 4, 0.0, false}, {102, 4, 0.0, true}, {110, 4, 150.0, false},
                                          {115, 5, 0.0, false}, {116.9, 5, 0.0, false}, {117, 5, 0.0, true}});
    // After the gap, 111 to 113 is again two seconds at zero, yet nothing is reported because no
    // positive power came in between.
    run_readings("a missing meter does not re-arm", {{100, 4, 0.0, false}, {102, 4, 0.0, true},
                                                     {110, 4, std::nullopt, false}, {111, 4, 0.0, false},
                                                     {113, 4, 0.0, false}});
    // Both causes share one report: having spoken at 102, the watch ignores the finish at 103, and
    // 200 W on a finished plan brings no new one.
    run_readings("the plan runs out after the report", {{100, 25, 0.0, false}, {102, 25, 0.0, true},
                                                        {103, 25, 0.0, false, true}, {104, 25, 200.0, false, true}});
    // A finish reports at once, without the two-second wait and even at 250 W.
    run_readings("the plan runs out with no report", {{100, 25, 250.0, false}, {101, 25, 250.0, true, true},
                                                      {102, 25, 250.0, false, true}, {103, 25, 0.0, false, true}});
}

TEST(BuiltinPlans, TheRampTestAndTheTwentyMinuteTest) {
    testing_support::LogCapture capture;
    const auto plans = plan::builtin_plans();
    ASSERT_EQ(plans.size(), 2u);

    const auto& ramp = *plans[0];
    EXPECT_EQ(ramp.name(), "FTP ramp test");
    EXPECT_EQ(ramp.ftp_test(), plan::FtpTest::Ramp);
    EXPECT_EQ(ramp.sport(), plan::PlanSport::Bike);
    EXPECT_FALSE(ramp.hide_clock());
    EXPECT_TRUE(ramp.uses_erg());
    // 300 s of warm-up plus 25 ramp steps of 60 s.
    EXPECT_EQ(ramp.total_duration(), 1800);
    const auto ramp_steps = ramp.steps();
    ASSERT_EQ(ramp_steps.size(), 26u);
    EXPECT_EQ(ramp_steps[0].name, "Warmup");
    EXPECT_EQ(ramp_steps[0].duration, 300);
    EXPECT_EQ(ramp_steps[0].start_value, 80);
    EXPECT_EQ(ramp_steps[0].end_value, 110);
    // k is the step number counted from one, hence the k - 1 index. Step 2 holds 120 W and step 26
    // holds 120 + 20 * 24 = 600 W.
    for (std::size_t k = 2; k <= 26; ++k) {
        const auto& step = ramp_steps[k - 1];
        EXPECT_EQ(step.name, "Ramp");
        EXPECT_EQ(step.duration, 60);
        EXPECT_EQ(step.start_value, 120 + 20 * (k - 2.0)) << "step " << k;
        EXPECT_EQ(step.end_value, step.start_value);
        EXPECT_TRUE(step.erg);
    }

    const auto& twenty = *plans[1];
    EXPECT_EQ(twenty.name(), "FTP 20-minute test");
    EXPECT_EQ(twenty.ftp_test(), plan::FtpTest::TwentyMinute);
    EXPECT_EQ(twenty.total_duration(), 3660);
    std::vector<std::string> names;
    std::vector<bool> open, held;
    for (const auto& step : twenty.steps()) {
        names.push_back(step.name.value_or("-"));
        open.push_back(step.open);
        held.push_back(step.erg);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Warmup", "Fast spin", "Easy", "Fast spin", "Easy", "Fast spin", "Easy",
                                               "Blow out (hard)", "Recover", "20 min all out", "Cooldown"}));
    // Open and held are exact opposites in this plan: a step without a target is one the trainer
    // does not hold.
    EXPECT_EQ(open, (std::vector<bool>{false, true, false, true, false, true, false, true, false, true, false}));
    EXPECT_EQ(held, (std::vector<bool>{true, false, true, false, true, false, true, false, true, false, true}));
    EXPECT_EQ(twenty.steps()[0].end_value, 160);

    EXPECT_NE(plan::builtin_plans()[0], plans[0]);  // new objects on every call
    EXPECT_TRUE(capture.records().empty());          // read without a log line
}
