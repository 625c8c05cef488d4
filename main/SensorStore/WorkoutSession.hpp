#pragma once
// The running workout's own state inside the sensor store: when it started, its tick, its recording and the
// plan it follows. Times are the store's monotonic seconds.
#include <cstdint>
#include <memory>
#include <optional>

#include "Support/Scheduler.hpp"

namespace plan {
class WorkoutPlan;
class RampTestWatch;
}
namespace recording {
class WorkoutRecording;
}

struct WorkoutSession {
    std::optional<double> startedAt;
    std::optional<double> lastTick;
    // The second (t) of the last recorded sample.
    std::optional<std::int64_t> lastSampleSecond;
    ScheduledTask timer;  // the 0.5 s tick
    ScheduledTask journalTimer;  // the recording's journal written every 5 s
    std::shared_ptr<recording::WorkoutRecording> recording;
    // The running (or last) workout followed a plan at some point.
    bool followedPlan = false;

    std::shared_ptr<plan::WorkoutPlan> plan;
    std::shared_ptr<plan::RampTestWatch> rampWatch;
    // The step index of the last tick, or the step count once the plan is over.
    std::optional<std::int64_t> chimedStep;
    // The athlete's word on the plan's ERG: absent follows the steps, false pauses, true holds throughout.
    std::optional<bool> ergManualOverride;
};
