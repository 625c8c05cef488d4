#pragma once
// A ride without clicks, for benchmarks: with PEDALWICK_START_PLAN naming a plan file, the application on
// simulated devices starts a workout following that plan at launch, as the workout popover's plan list would.
// The trainer takes the plan's ERG targets once it connects.
class SensorStore;

namespace StartPlan {

// Starts the named plan; a plan that does not load is logged as a warning and nothing starts.
void fromEnvironment(SensorStore& sensors);

}  // namespace StartPlan
