// The two FTP tests every athlete has without a plan file, carried as plan JSON and read like any plan file.
#include "plan/builtin_plans.hpp"

#include "logging/fault.hpp"

namespace plan {

namespace {

// One-minute steps climbing by 20 W after a five-minute warm-up, written out step by step.
constexpr const char* RAMP_TEST_JSON = R"json({
  "version": 1,
  "name": "FTP ramp test",
  "sport": "bike",
  "ftpTest": "ramp",
  "steps": [
    {"name": "Warmup", "seconds": 300, "watts": 80, "toWatts": 110},
    {"name": "Ramp", "seconds": 60, "watts": 120},
    {"name": "Ramp", "seconds": 60, "watts": 140},
    {"name": "Ramp", "seconds": 60, "watts": 160},
    {"name": "Ramp", "seconds": 60, "watts": 180},
    {"name": "Ramp", "seconds": 60, "watts": 200},
    {"name": "Ramp", "seconds": 60, "watts": 220},
    {"name": "Ramp", "seconds": 60, "watts": 240},
    {"name": "Ramp", "seconds": 60, "watts": 260},
    {"name": "Ramp", "seconds": 60, "watts": 280},
    {"name": "Ramp", "seconds": 60, "watts": 300},
    {"name": "Ramp", "seconds": 60, "watts": 320},
    {"name": "Ramp", "seconds": 60, "watts": 340},
    {"name": "Ramp", "seconds": 60, "watts": 360},
    {"name": "Ramp", "seconds": 60, "watts": 380},
    {"name": "Ramp", "seconds": 60, "watts": 400},
    {"name": "Ramp", "seconds": 60, "watts": 420},
    {"name": "Ramp", "seconds": 60, "watts": 440},
    {"name": "Ramp", "seconds": 60, "watts": 460},
    {"name": "Ramp", "seconds": 60, "watts": 480},
    {"name": "Ramp", "seconds": 60, "watts": 500},
    {"name": "Ramp", "seconds": 60, "watts": 520},
    {"name": "Ramp", "seconds": 60, "watts": 540},
    {"name": "Ramp", "seconds": 60, "watts": 560},
    {"name": "Ramp", "seconds": 60, "watts": 580},
    {"name": "Ramp", "seconds": 60, "watts": 600}
  ]
})json";

// The hard efforts carry "erg": false and no "watts", which the plan builder turns into open steps
// without a target. The repeat block flattens into six steps, so the plan has 11 steps and lasts
// 600 + 3 × 120 + 300 + 600 + 1200 + 600 = 3660 seconds, or 61 minutes.
constexpr const char* TWENTY_MINUTE_TEST_JSON = R"json({
  "version": 1,
  "name": "FTP 20-minute test",
  "sport": "bike",
  "ftpTest": "twentyMinute",
  "steps": [
    {"name": "Warmup", "seconds": 600, "watts": 100, "toWatts": 160},
    {"repeat": 3, "steps": [
      {"name": "Fast spin", "seconds": 60, "erg": false},
      {"name": "Easy", "seconds": 60, "watts": 110}
    ]},
    {"name": "Blow out (hard)", "seconds": 300, "erg": false},
    {"name": "Recover", "seconds": 600, "watts": 110},
    {"name": "20 min all out", "seconds": 1200, "erg": false},
    {"name": "Cooldown", "seconds": 600, "watts": 100}
  ]
})json";

// The JSON is compiled in, so a text that does not parse is a programming fault and is treated as
// a broken invariant, not returned as an error. An edit above that breaks a builder rule shows up
// here, when the plans are first asked for.
std::shared_ptr<WorkoutPlan> read_builtin(const char* json) {
    auto plan = WorkoutPlan::parse(json, std::nullopt);
    PEDALWICK_INVARIANT(plan.ok(), "a built-in plan does not read");
    return std::move(plan).value();
}

}  // namespace

// A plan object carries the marks of where its steps began, so parsing afresh keeps the progress
// of one workout out of the next.
std::vector<std::shared_ptr<WorkoutPlan>> builtin_plans() {
    // The order of this list is the order promised to callers in the header.
    return {read_builtin(RAMP_TEST_JSON), read_builtin(TWENTY_MINUTE_TEST_JSON)};
}

}  // namespace plan
