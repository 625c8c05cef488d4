#pragma once
// A ride without clicks, for tests and benchmarks: on simulated devices the application starts a workout at launch
// when PEDALWICK_START_WORKOUT names its mode ("Biking", "Running" or "MockSwim"), or one following a plan when
// PEDALWICK_START_PLAN names the plan's file, as the workout popover's plan list would. The trainer takes the plan's
// ERG targets once it connects. A workout waiting to be pushed (restored from its journal) is never dropped for
// it: then nothing starts, and a warning says so.
class SensorStore;

namespace StartPlan {

// Starts a workout of the named mode; an unknown name starts nothing.
void modeFromEnvironment(SensorStore& sensors);
// Starts the named plan; a plan that does not load is logged as a warning and nothing starts.
void fromEnvironment(SensorStore& sensors);

}  // namespace StartPlan
