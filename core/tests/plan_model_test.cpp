/*
 * Checks how workout text and raw plans become a WorkoutPlan, or with which message they are
 * refused. A table pairs each JSON text with either the expected message or a function that
 * inspects the plan read, and one test runs the whole table through WorkoutPlan::parse. Small
 * builders wrap step texts into plans, so the byte positions and step numbers in the messages
 * depend on their exact output. The other tests cover from_json, which also logs the outcome, and
 * from_raw, which takes values that JSON cannot write.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "plan/workout_plan.hpp"
#include "support/pace.hpp"
#include "support/log_capture.hpp"

using plan::PlanSport;
using plan::PlanStep;
using plan::WorkoutPlan;
using testing_support::LogCapture;

namespace {

// The text in extra lands between "sport" and "steps", so it must end with its own comma and
// space. The fixed start is 18 bytes long, so extra begins at byte 19; without it the first step
// begins at byte 29. Changing the spacing here would shift the positions expected in the table.
std::string bike(const std::string& steps, const std::string& extra = "") {
    return R"({"sport": "bike", )" + extra + R"("steps": [)" + steps + "]}";
}
// One byte shorter than the bike form before the steps, so byte positions do not carry over
// between the two.
std::string run(const std::string& steps, const std::string& extra = "") {
    return R"({"sport": "run", )" + extra + R"("steps": [)" + steps + "]}";
}
// Makes one entry for the "steps" list, so it can be joined to plain steps with commas or put
// inside another block to test nesting. Messages number the steps as they come out flattened: a
// fault in the entry after block(3, A and B) is in step 3 * 2 + 1 = 7, while a fault in B is found
// in the first pass, as step 2.
std::string block(int repeat, const std::string& steps) {
    return R"({"repeat": )" + std::to_string(repeat) + R"(, "steps": [)" + steps + "]}";
}

// The length of this text matters too: a plan holding just this step has 28 + 29 + 2 = 59 bytes,
// so the stray "x" after a space is refused at byte 61.
const std::string W = R"({"seconds": 60, "watts": 200})";  // a valid bike step
const std::string P = R"({"seconds": 60, "pace": "8:00"})";  // a valid run step

// Lists the step names in plan order, which makes the flattening of repeat blocks visible. A step
// without a name shows as "-".
std::vector<std::string> names(const WorkoutPlan& plan) {
    std::vector<std::string> out;
    for (const auto& step : plan.steps()) out.push_back(step.name.value_or("-"));
    return out;
}

// One row of the table. The text in what goes into the failure trace, because the rows run through
// the same few assertions.
struct Case {
    const char* what;
    std::string json;
    // Exactly one of the two: the refusal's message, or checks on the plan read.
    std::string message;
    // Decides which outcome is expected: when it is empty, the text must be refused with message;
    // when it is set, the text must read and message is not looked at.
    std::function<void(const WorkoutPlan&)> check = {};
    // Handed to parse as its second argument. It becomes the plan's name when the text has no name
    // or a null one, but not when the name is an empty string.
    std::optional<std::string> fallback = std::nullopt;
};

// The faults of every kind, in the order the checks run, and what valid plans read as.
std::vector<Case> cases() {
    // Positions count bytes from 1. A wrong number, string or null is reported at its last byte,
    // so the step 60, at bytes 29 and 30, gives byte 30 and null gives byte 32. An array or object
    // is reported at its opening bracket. A duplicate key is an error even inside a value that is
    // otherwise ignored, and a version written as 1.0 or 1e0 is not an integer although its value
    // is whole.
    return {
        // Not a workout file: the text is not a JSON object of the right shape.
        {"syntax", "{\"sport\": bike}", "Not a workout file: syntax error while parsing value - invalid literal at byte 11"},
        {"not an object", "[1]", "Not a workout file: expected a JSON object, not an array at byte 1"},
        {"empty text", "", "Not a workout file: syntax error while parsing value - unexpected end of input; "
                           "expected '[', '{', or a literal at byte 1"},
        {"version with a fraction", R"({"version": 1.0, "sport": "bike", "steps": []})",
         "Not a workout file: \"version\" must be an integer, not a number at byte 15"},
        {"version with an exponent", R"({"version": 1e0, "sport": "bike", "steps": []})",
         "Not a workout file: \"version\" must be an integer, not a number at byte 15"},
        {"version beyond 64 bits", R"({"version": 18446744073709551616, "sport": "bike", "steps": []})",
         "Not a workout file: \"version\" is out of range at byte 32"},
        {"key given twice", R"({"sport": "bike", "sport": "run", "steps": []})",
         "Not a workout file: \"sport\" is given twice at byte 25"},
        {"key given twice in an ignored value", bike(W, R"("notes": {"a": 1, "a": 2}, )"),
         "Not a workout file: \"a\" is given twice at byte 39"},
        {"trailing text", bike(W) + " x",
         "Not a workout file: syntax error while parsing value - invalid literal; expected end of input at byte 61"},
        {"seconds as text", bike(R"({"seconds": "60", "watts": 200})"),
         "Not a workout file: \"seconds\" must be a number, not a string at byte 44"},
        {"erg as a number", bike(W, R"("erg": 1, )"),
         "Not a workout file: \"erg\" must be true or false, not an integer at byte 26"},
        {"steps as an object", R"({"sport": "bike", "steps": {}})",
         "Not a workout file: \"steps\" must be an array, not an object at byte 28"},
        {"a step that is not an object", bike("60"),
         "Not a workout file: each of \"steps\" must be an object, not an integer at byte 30"},
        {"a null step", bike("null"), "Not a workout file: each of \"steps\" must be an object, not null at byte 32"},
        {"repeat with a fraction", bike(R"({"repeat": 2.5, "steps": [{"seconds": 60, "watts": 1}]})"),
         "Not a workout file: \"repeat\" must be an integer, not a number at byte 42"},
        {"a number too large for a double", bike(R"({"seconds": 1e400, "watts": 1})"),
         "Not a workout file: number out of range at byte 45"},

        // The plan's own keys, in check order.
        {"sport absent", R"({"steps": [{"seconds": 60, "watts": 200}]})", R"("sport" must be "bike" or "run")"},
        {"sport in another case", R"({"sport": "Bike", "steps": []})", R"("sport" must be "bike" or "run")"},
        {"bad sport before bad version", R"({"version": 2, "sport": "swim", "steps": []})",
         R"("sport" must be "bike" or "run")"},
        {"version 2", bike(W, R"("version": 2, )"), "Unsupported plan version 2"},
        {"version -1", bike(W, R"("version": -1, )"), "Unsupported plan version -1"},
        {"ftpTest in a run plan", run(P, R"("ftpTest": "whatever", )"), R"("ftpTest" is for bike plans)"},
        {"another ftpTest word", bike(W, R"("ftpTest": "Ramp", )"), R"("ftpTest" must be "ramp" or "twentyMinute")"},
        {"steps absent", R"({"sport": "bike"})", R"("steps" is empty)"},
        {"steps null", R"({"sport": "bike", "steps": null})", R"("steps" is empty)"},
        {"steps empty", bike(""), R"("steps" is empty)"},

        // Repeat blocks: numbered by the position their first step would get.
        {"repeat 0", bike(W + "," + block(0, W)), R"(Step 2: "repeat" must be greater than 0)"},
        {"repeat negative", bike(block(-3, W)), R"(Step 1: "repeat" must be greater than 0)"},
        {"repeat without steps", bike(W + "," + W + R"(, {"repeat": 2})"), R"(Step 3: a "repeat" block needs "steps")"},
        {"repeat with empty steps", bike(block(2, "")), R"(Step 1: a "repeat" block needs "steps")"},
        {"steps without repeat", bike(R"({"steps": [{"seconds": 60, "watts": 200}]})"),
         R"(Step 1: "repeat" blocks cannot nest)"},
        {"empty steps without repeat", bike(R"({"seconds": 60, "watts": 200, "steps": []})"),
         R"(Step 1: "repeat" blocks cannot nest)"},
        {"nested block", bike(W + "," + block(2, block(2, W))), R"(Step 2: "repeat" blocks cannot nest)"},
        {"fault in the last entry after a block", bike(block(3, R"({"name": "A", "seconds": 60, "watts": 100},
                                                                {"name": "B", "seconds": 60, "watts": 100})") +
                                                       R"(, {"name": "C", "seconds": 0, "watts": 100})"),
         R"(Step 7: "seconds" must be greater than 0)"},
        {"fault in a block's second child", bike(block(3, R"({"name": "A", "seconds": 60, "watts": 100},
                                                            {"name": "B", "seconds": 60, "watts": 2001})")),
         "Step 2: 2001 W is outside 0…2000 W"},

        // Lengths.
        {"miles and meters", run(R"({"miles": 1, "meters": 400, "pace": "8:00"})"),
         R"(Step 1: give "miles" or "meters", not both)"},
        {"miles and untilMiles", run(R"({"miles": 1, "untilMiles": 2, "pace": "8:00"})"),
         R"(Step 1: give "untilMiles" or a length, not both)"},
        {"untilMiles and seconds", run(R"({"untilMiles": 2, "seconds": 60, "pace": "8:00"})"),
         R"(Step 1: give "untilMiles" or a length, not both)"},
        {"seconds and miles", run(R"({"seconds": 60, "miles": 1, "pace": "8:00"})"),
         R"(Step 1: give "seconds" or "miles", not both)"},
        {"seconds and meters", run(P + R"(, {"seconds": 60, "meters": 400, "pace": "8:00"})"),
         R"(Step 2: give "seconds" or "meters", not both)"},
        {"miles on a bike", bike(R"({"miles": 1, "watts": 200})"),
         R"(Step 1: a bike step is measured in "seconds", not "miles")"},
        {"meters on a bike", bike(R"({"meters": 400, "watts": 200})"),
         R"(Step 1: a bike step is measured in "seconds", not "meters")"},
        {"miles 0", run(R"({"miles": 0, "pace": "8:00"})"), R"(Step 1: "miles" must be greater than 0 and at most 100)"},
        {"miles above 100", run(R"({"miles": 100.0001, "pace": "8:00"})"),
         R"(Step 1: "miles" must be greater than 0 and at most 100)"},
        {"meters negative", run(R"({"meters": -400, "pace": "8:00"})"),
         R"(Step 1: "meters" must be greater than 0 and at most 160934)"},
        {"meters above 100 miles", run(R"({"meters": 160934.41, "pace": "8:00"})"),
         R"(Step 1: "meters" must be greater than 0 and at most 160934)"},
        {"untilMiles on a bike", bike(R"({"untilMiles": 2, "watts": 200})"),
         R"(Step 1: a bike step is measured in "seconds", not "untilMiles")"},
        {"untilMiles 0", run(R"({"untilMiles": 0, "pace": "8:00"})"),
         R"(Step 1: "untilMiles" must be greater than 0 and at most 100)"},
        {"untilMiles above 100", run(R"({"untilMiles": 100.5, "pace": "8:00"})"),
         R"(Step 1: "untilMiles" must be greater than 0 and at most 100)"},
        {"no length at all", bike(R"({"watts": 200})"), R"(Step 1: "seconds" must be greater than 0)"},
        {"seconds negative", run(R"({"seconds": -5, "pace": "8:00"})"), R"(Step 1: "seconds" must be greater than 0)"},

        // Run steps.
        {"watts on a run", run(R"({"seconds": 60, "pace": "8:00", "watts": 200})"),
         R"(Step 1: a run step takes "pace", not "watts")"},
        {"toWatts on a run", run(R"({"seconds": 60, "toWatts": 200})"), R"(Step 1: a run step takes "pace", not "watts")"},
        {"run without pace", run(R"({"seconds": 60, "toPace": "8:00"})"), R"(Step 1: a run step needs "pace")"},
        {"pace seconds 60", run(R"({"seconds": 60, "pace": "8:60"})"), R"(Step 1: "8:60" is not a pace like "8:30")"},
        {"pace without seconds", run(R"({"seconds": 60, "pace": "8"})"), R"(Step 1: "8" is not a pace like "8:30")"},
        {"pace with hours", run(R"({"seconds": 60, "pace": "8:30:00"})"),
         R"(Step 1: "8:30:00" is not a pace like "8:30")"},
        {"pace with a space", run(R"({"seconds": 60, "pace": " 8:30"})"), R"(Step 1: " 8:30" is not a pace like "8:30")"},
        {"pace with a minus", run(R"({"seconds": 60, "pace": "8:-5"})"), R"(Step 1: "8:-5" is not a pace like "8:30")"},
        {"pace with two plus signs", run(R"({"seconds": 60, "pace": "++8:30"})"),
         R"(Step 1: "++8:30" is not a pace like "8:30")"},
        {"pace with empty parts", run(R"({"seconds": 60, "pace": ":"})"), R"(Step 1: ":" is not a pace like "8:30")"},
        {"pace with a long seconds part", run(R"({"seconds": 60, "pace": "8:1000000000000000000000000"})"),
         R"(Step 1: "8:1000000000000000000000000" is not a pace like "8:30")"},
        {"toPace malformed", run(R"({"seconds": 60, "pace": "8:00", "toPace": "7.5"})"),
         R"(Step 1: "7.5" is not a pace like "8:30")"},
        {"pace too fast", run(R"({"seconds": 60, "pace": "2:59"})"), "Step 1: pace 2:59 is outside 3:00…30:00 per mile"},
        {"pace too slow", run(R"({"seconds": 60, "pace": "8:00", "toPace": "30:01"})"),
         "Step 1: pace 30:01 is outside 3:00…30:00 per mile"},
        {"pace with a 25-digit minutes part", run(R"({"seconds": 60, "pace": "1000000000000000000000000:00"})"),
         "Step 1: pace 1000000000000000000000000:00 is outside 3:00…30:00 per mile"},

        // Bike steps.
        {"pace on a bike", bike(R"({"seconds": 60, "watts": 200, "pace": "8:00"})"),
         R"(Step 1: a bike step takes "watts", not "pace")"},
        {"toPace on a bike", bike(R"({"seconds": 60, "toPace": "8:00"})"),
         R"(Step 1: a bike step takes "watts", not "pace")"},
        {"watts just above 2000", bike(R"({"seconds": 60, "watts": 2000.5})"), "Step 1: 2000 W is outside 0…2000 W"},
        {"watts just below 0", bike(R"({"seconds": 60, "watts": -0.5})"), "Step 1: 0 W is outside 0…2000 W"},
        {"toWatts out of range", bike(R"({"seconds": 60, "watts": 100, "toWatts": -250.9})"),
         "Step 1: -250 W is outside 0…2000 W"},
        {"huge watts", bike(R"({"seconds": 60, "watts": 1e300})"), "Step 1: 9223372036854775807 W is outside 0…2000 W"},
        {"no watts", bike(R"({"seconds": 300})"), R"(Step 1: a bike step needs "watts" (or "erg": false to ride it by feel))"},
        {"free ride with toWatts", bike(R"({"seconds": 300, "erg": false, "toWatts": 200})"),
         R"(Step 1: a bike step needs "watts" (or "erg": false to ride it by feel))"},
        {"erg true without watts", bike(R"({"seconds": 300, "erg": true})"),
         R"(Step 1: a bike step needs "watts" (or "erg": false to ride it by feel))"},

        // Totals stay finite, and the number of steps is bounded.
        {"two huge steps", bike(R"({"seconds": 1e308, "watts": 100}, {"seconds": 1e308, "watts": 100})"),
         R"(Step 2: "seconds" makes the plan too long)"},
        {"a run too long to measure", run(R"({"seconds": 1e308, "pace": "3:00"})"),
         R"(Step 1: "seconds" makes the plan too long)"},
        {"a huge repeat count", bike(block(1000000000, W + "," + W)), "Step 10001: a plan can have at most 10000 steps"},
        {"an earlier fault in a huge repeat", bike(block(1000000000, W + "," + W + R"(, {"seconds": 60})")),
         R"(Step 3: a bike step needs "watts" (or "erg": false to ride it by feel))"},

        // Plans that read.
        {"one step, fallback name", bike(W), "",
         [](const WorkoutPlan& p) {
             // The text has no name, so the fallback is used exactly as given, file ending
             // included.
             EXPECT_EQ(p.name(), "ride.json");
             EXPECT_EQ(p.sport(), PlanSport::Bike);
             // A fatal failure leaves only this function; the loop over the table goes on with the
             // next case.
             ASSERT_EQ(p.steps().size(), 1u);
             // Only the fields this step should fill are set. The whole struct is compared, so a
             // name, a distance or a start offset that appears by mistake fails as well.
             PlanStep expected;
             expected.duration = 60;
             expected.start_value = 200;
             expected.end_value = 200;
             expected.erg = true;
             EXPECT_EQ(p.steps()[0], expected);
             EXPECT_EQ(p.total_duration(), 60);
             // Neither the plan nor the step mentions "erg", so a bike step with watts has it on
             // by default.
             EXPECT_TRUE(p.uses_erg());
             EXPECT_FALSE(p.ftp_test());
             EXPECT_FALSE(p.hide_clock());
         },
         "ride.json"},
        {"one step, no fallback", bike(W, R"("version": 1, )"), "",
         [](const WorkoutPlan& p) { EXPECT_EQ(p.name(), "Workout"); }},
        {"null name", bike(W, R"("name": null, )"), "", [](const WorkoutPlan& p) { EXPECT_EQ(p.name(), "x.json"); },
         "x.json"},
        {"empty name stays empty", bike(W, R"("name": "", )"), "", [](const WorkoutPlan& p) { EXPECT_EQ(p.name(), ""); },
         "x.json"},
        {"name as written", bike(W, R"("name": "  Sweet spot ", )"), "",
         [](const WorkoutPlan& p) { EXPECT_EQ(p.name(), "  Sweet spot "); }},
        {"flattening and cumulative starts",
         bike(block(3, R"({"name": "A", "seconds": 60, "watts": 100}, {"name": "B", "seconds": 30, "watts": 100})") +
              R"(, {"name": "C", "seconds": 10, "watts": 100})"),
         "",
         [](const WorkoutPlan& p) {
             // A block is repeated as a whole, A B A B A B, and not step by step as A A A B B B.
             EXPECT_EQ(names(p), (std::vector<std::string>{"A", "B", "A", "B", "A", "B", "C"}));
             std::vector<double> starts;
             for (const auto& step : p.steps()) starts.push_back(step.cumulative_start);
             // Each start is the sum of the durations before it: 0, 60, 60 + 30 = 90, 90 + 60 =
             // 150 and so on up to 270, and the last 10 s bring the total to 280. These whole
             // numbers are exact in a double, so == is enough.
             EXPECT_EQ(starts, (std::vector<double>{0, 60, 90, 150, 180, 240, 270}));
             EXPECT_EQ(p.total_duration(), 280);
         }},
        {"a block's other keys are not read", bike(R"({"repeat": 2, "seconds": -1, "pace": "x", "steps": [)" + W + "]}"),
         "", [](const WorkoutPlan& p) { EXPECT_EQ(p.steps().size(), 2u); }},
        {"open step", bike(R"({"seconds": 300, "erg": false})"), "",
         [](const WorkoutPlan& p) {
             // With "erg" false and no watts the step is ridden by feel: it is marked open and
             // both targets are 0. The same step without "erg": false is refused for its missing
             // watts.
             const PlanStep s = p.steps()[0];
             EXPECT_TRUE(s.open);
             EXPECT_FALSE(s.erg);
             EXPECT_EQ(s.start_value, 0);
             EXPECT_EQ(s.end_value, 0);
             EXPECT_FALSE(p.uses_erg());
         }},
        {"ramp with fractional watts at the limits",
         bike(R"({"seconds": 60, "watts": 0, "toWatts": 2000}, {"seconds": 60, "watts": 150.5, "toWatts": null})"), "",
         [](const WorkoutPlan& p) {
             // Both ends of the range, 0 and 2000 W, are accepted themselves; 2000.5 and -0.5 are
             // refused elsewhere in the table.
             EXPECT_EQ(p.steps()[0].start_value, 0);
             EXPECT_EQ(p.steps()[0].end_value, 2000);
             // The fraction is kept, not rounded. A null "toWatts" counts as absent, so the step
             // ends at its start value and does not ramp to 0.
             EXPECT_EQ(p.steps()[1].start_value, 150.5);
             EXPECT_EQ(p.steps()[1].end_value, 150.5);
         }},
        {"plan-level erg false", bike(W + R"(, {"seconds": 60, "watts": 200, "erg": true})", R"("erg": false, )"), "",
         [](const WorkoutPlan& p) {
             // The plan's "erg" is only a default: the first step takes it over, the second
             // overrides it, and one ERG step is enough for uses_erg.
             EXPECT_FALSE(p.steps()[0].erg);
             EXPECT_TRUE(p.steps()[1].erg);
             EXPECT_TRUE(p.uses_erg());
         }},
        {"plan-level erg false, no step asks", bike(W, R"("erg": false, )"), "",
         [](const WorkoutPlan& p) { EXPECT_FALSE(p.uses_erg()); }},
        {"FTP test and hidden clock", bike(W, R"("ftpTest": "twentyMinute", "hideClock": true, )"), "",
         [](const WorkoutPlan& p) {
             EXPECT_EQ(p.ftp_test(), plan::FtpTest::TwentyMinute);
             EXPECT_TRUE(p.hide_clock());
         }},
        {"unknown keys are ignored", bike(R"({"seconds": 60, "watts": 200, "cadence": [1, {"x": null}]})",
                                          R"("author": {"name": "me"}, "Sport": 5, )"),
         "", [](const WorkoutPlan& p) { EXPECT_EQ(p.steps().size(), 1u); }},
        {"pace parts with leading zeros", run(R"({"seconds": 60, "pace": "8:0000000000000000000000030"})"), "",
         [](const WorkoutPlan& p) { EXPECT_DOUBLE_EQ(p.steps()[0].start_value, mps(510)); }},
        {"paces at the limits and with plus signs",
         run(R"({"seconds": 60, "pace": "3:00", "toPace": "30:00"}, {"seconds": 60, "pace": "+8:+30"},
                {"seconds": 60, "pace": "8:5"}, {"seconds": 60, "pace": "008:05"})",
             R"("erg": true, )"),
         "",
         [](const WorkoutPlan& p) {
             const auto steps = p.steps();
             // Pace is time per mile, stored as speed: 3:00 is 180 s, and 1609.344 / 180 = 8.9408
             // m/s. The slow limit of 30:00 is ten times the time and so a tenth of the speed.
             EXPECT_DOUBLE_EQ(steps[0].start_value, 8.9408);
             EXPECT_DOUBLE_EQ(steps[0].end_value, 0.89408);
             // A plus sign before either part is accepted: 8 * 60 + 30 = 510 s per mile.
             EXPECT_DOUBLE_EQ(steps[1].start_value, mps(510));
             // A single digit after the colon means seconds, so "8:5" is 485 s, the same as
             // "008:05", and not 8:50.
             EXPECT_DOUBLE_EQ(steps[2].start_value, mps(485));
             EXPECT_DOUBLE_EQ(steps[3].start_value, mps(485));
             // The plan asks for "erg": true, but that has no effect on a run.
             EXPECT_FALSE(p.uses_erg());
             EXPECT_EQ(p.sport(), PlanSport::Run);
         }},
        {"distances at the limit", run(R"({"miles": 100, "pace": "8:00"}, {"meters": 160934.4, "pace": "8:00"})"), "",
         [](const WorkoutPlan& p) {
             const auto steps = p.steps();
             // 100 miles are 160934.4 m. The limit itself is allowed in both units, and in_meters
             // keeps which of the two keys the step was written with.
             EXPECT_EQ(steps[0].distance_meters, 160934.4);
             EXPECT_FALSE(steps[0].in_meters);
             // 100 miles at 480 s each, which is also where the second step starts.
             EXPECT_DOUBLE_EQ(steps[0].duration, 48000);
             EXPECT_EQ(steps[1].distance_meters, 160934.4);
             EXPECT_TRUE(steps[1].in_meters);
             EXPECT_DOUBLE_EQ(steps[1].cumulative_start, 48000);
         }},
        {"until step estimated from the steps before",
         run(R"({"seconds": 600, "pace": "10:00"}, {"untilMiles": 2, "pace": "8:00"}, {"seconds": 60, "pace": "9:00"})"),
         "",
         [](const WorkoutPlan& p) {
             const auto steps = p.steps();
             // The first step covers an estimated mile, 600 s at 10:00 pace, so of the 3218.688 m
             // to the mark 1609.344 m are left. At 8:00 pace that takes 480 s, and the third step
             // starts at 600 + 480 = 1080 s.
             EXPECT_DOUBLE_EQ(*steps[1].distance_meters, 1609.344);
             EXPECT_DOUBLE_EQ(*steps[1].until_meters, 3218.688);
             EXPECT_DOUBLE_EQ(steps[1].duration, 480);
             EXPECT_DOUBLE_EQ(steps[2].cumulative_start, 1080);
         }},
        {"until step already passed by the estimate",
         run(R"({"miles": 3, "pace": "8:00"}, {"untilMiles": 2, "pace": "8:00"})"), "",
         [](const WorkoutPlan& p) {
             // Three miles are already behind when the two-mile mark is due. The length stops at 0
             // and does not become a negative mile, which would shorten the plan's total.
             EXPECT_EQ(p.steps()[1].distance_meters, 0.0);
             EXPECT_EQ(p.steps()[1].duration, 0.0);
         }},
        {"distance step with a changing pace", run(R"({"meters": 1600, "pace": "8:00", "toPace": "6:00"})"), "",
         [](const WorkoutPlan& p) {
             const double s = mps(480), e = mps(360);
             // Speed changes linearly with distance, so the time is the integral of 1/speed over
             // the distance, which gives the logarithm. From 3.3528 to 4.4704 m/s over 1600 m that
             // is about 411.9 s. With equal speeds this formula would be 0/0, so a steady pace
             // cannot be computed this way.
             EXPECT_DOUBLE_EQ(p.steps()[0].duration, 1600 * std::log(e / s) / (e - s));
             // Dividing by the mean speed gives about 409.0 s, so this line fails if the duration
             // is ever simplified to that.
             EXPECT_GT(std::abs(p.steps()[0].duration - 1600 / ((s + e) / 2)), 0.1);
         }},
        {"the step limit itself", bike(block(5000, W + "," + W)), "",
         [](const WorkoutPlan& p) { EXPECT_EQ(p.steps().size(), 10000u); }},
    };
}

}  // namespace

// Runs the whole table, including repeat counts of a billion. Those pass in reasonable time only
// if reading stops at step 10001 instead of expanding the block first. A fault in the first pass
// still comes before the limit, as with the missing watts in step 3.
TEST(PlanJson, ReadsOrRefusesEachCase) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const auto result = WorkoutPlan::parse(c.json, c.fallback);
        if (c.check) {
            // Guards the use of value() below. The error text after << is evaluated only when the
            // assertion fails, so a successful result is not asked for an error. A failure here
            // ends the test, and the remaining cases do not run.
            ASSERT_TRUE(result.ok()) << result.error().message();
            c.check(*result.value());
        } else {
            ASSERT_FALSE(result.ok());
            // Just one fault is reported, the first in check order: with version 2 and the sport
            // "swim", the message is about the sport. Reordering the checks in the parser
            // therefore changes which text is expected, even if the same plans are refused.
            EXPECT_EQ(result.error().message(), c.message);
            // Broken JSON and a well-formed plan that breaks a rule are refused with the same
            // kind; only the message tells them apart.
            EXPECT_EQ(result.error().kind(), plan::PlanError::Kind::Invalid);
        }
    }
}

TEST(PlanJson, ErrorFormsAndLogLines) {
    LogCapture capture;
    // from_json is the entry point that logs. The capture must already be in place here, because
    // the records are compared by position further down.
    const auto refused = WorkoutPlan::from_json(R"({"sport": "bike", "steps": []})", std::nullopt);
    ASSERT_FALSE(refused.ok());
    // The debug form puts the kind around the message and leaves the inner quotes unescaped.
    EXPECT_EQ(refused.error().debug_text(), R"(Invalid("steps" is empty))");

    // The total is 60 + 30.4 = 90.4 s, which the log line shows as 90 s. One of the two steps uses
    // ERG, which is enough for the ending ", ERG".
    const auto loaded = WorkoutPlan::from_json(bike(W + R"(, {"seconds": 30.4, "erg": false})", R"("name": "Tempo", )"),
                                               std::nullopt);
    ASSERT_TRUE(loaded.ok());
    // Has no name of its own, so the log line shows the fallback. A run uses no ERG, and the
    // ending is left out.
    const auto run_plan = WorkoutPlan::from_json(run(P), "easy.json");
    ASSERT_TRUE(run_plan.ok());

    const auto records = capture.records();
    // One record for each from_json call, refused or loaded. The fatal check protects the indexing
    // that follows.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].level, logging::LogLevel::Warn);
    EXPECT_EQ(records[0].target, "plan");
    EXPECT_EQ(records[0].message, R"(Rejected plan: "steps" is empty)");
    EXPECT_EQ(records[1].level, logging::LogLevel::Info);
    EXPECT_EQ(records[1].message, R"(Loaded plan "Tempo": Bike, 2 steps, 90 s, ERG)");
    EXPECT_EQ(records[2].message, R"(Loaded plan "easy.json": Run, 1 steps, 60 s)");

    // parse reads and refuses in the same way but must stay silent; clearing first leaves only
    // what the next two calls might log.
    capture.clear();
    EXPECT_TRUE(WorkoutPlan::parse(bike(W), std::nullopt).ok());
    EXPECT_FALSE(WorkoutPlan::parse("{}", std::nullopt).ok());
    EXPECT_TRUE(capture.records().empty());
}

// Values no JSON text can hold, but other readers of plans as written can hand over.
TEST(PlanRaw, RefusesValuesThatAreNotFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct RawCase {
        plan::RawStep step;
        const char* message;
    };
    // Infinite seconds pass the test for being greater than 0 and need their own message, while
    // NaN fails any such comparison and gets the ordinary one. Watts are printed as a 64-bit
    // integer with the fraction cut off: NaN shows as 0 and the infinities as the two ends of the
    // range, just as 1e300 does in the JSON table. The range check must refuse NaN too, although
    // it is neither below 0 nor above 2000.
    const RawCase cases[] = {
        {{.seconds = inf, .watts = 100.0}, R"(Step 1: "seconds" must be a finite number)"},
        {{.seconds = nan, .watts = 100.0}, R"(Step 1: "seconds" must be greater than 0)"},
        {{.seconds = 60.0, .watts = nan}, "Step 1: 0 W is outside 0…2000 W"},
        {{.seconds = 60.0, .watts = 100.0, .to_watts = inf}, "Step 1: 9223372036854775807 W is outside 0…2000 W"},
        {{.seconds = 60.0, .watts = -inf}, "Step 1: -9223372036854775808 W is outside 0…2000 W"},
    };
    for (const auto& c : cases) {
        // Starts from a default raw plan and fills in just the sport and the steps; the version
        // may stay unset.
        plan::RawPlan raw;
        raw.sport = "bike";
        raw.steps = std::vector<plan::RawStep>{c.step};
        const auto result = WorkoutPlan::from_raw(raw, std::nullopt);
        ASSERT_FALSE(result.ok()) << c.message;
        EXPECT_EQ(result.error().message(), c.message);
    }
}

TEST(PlanRaw, TakesTheIntermediateFormOfOtherReaders) {
    plan::RawPlan raw;
    raw.sport = "bike";
    // Fields not named keep their defaults. With "erg" unset here and in the plan, the step ends
    // up with ERG on, as it does when read from JSON.
    plan::RawStep on{.name = "On", .seconds = 30.0, .watts = 360.0};
    plan::RawStep off{.name = "Off", .seconds = 30.0, .watts = 150.0};
    plan::RawStep free_ride{.name = "Free ride", .seconds = 12.5, .erg = false};
    // The first entry is a repeat block, with just a count and child steps, and the second is a
    // plain step. Blocks have the same raw type as steps, and from_raw flattens them as parse
    // does.
    raw.steps = std::vector<plan::RawStep>{{.repeat = 2, .steps = std::vector<plan::RawStep>{on, off}}, free_ride};
    const auto result = WorkoutPlan::from_raw(raw, "intervals.zwo");
    ASSERT_TRUE(result.ok()) << result.error().message();
    const WorkoutPlan& p = *result.value();
    EXPECT_EQ(p.name(), "intervals.zwo");
    EXPECT_EQ(names(p), (std::vector<std::string>{"On", "Off", "On", "Off", "Free ride"}));
    EXPECT_TRUE(p.steps()[0].erg);
    // Index 4 is the step after the block's 2 * 2 steps. It has "erg" false and no watts, which
    // makes it open.
    EXPECT_TRUE(p.steps()[4].open);
    // 2 * (30 + 30) + 12.5 = 132.5, which a double holds exactly, so a plain comparison works.
    EXPECT_EQ(p.total_duration(), 132.5);
}
