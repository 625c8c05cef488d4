#pragma once
// Where a followed plan stands at one moment of the workout.
#include <cstdint>
#include <optional>

#include "plan/plan_step.hpp"

namespace plan {

struct PlanCursor {
    std::uint32_t step_index = 0;
    std::uint32_t step_count = 0;
    // A copy of the current step; once an until step has begun, its real length and the time it takes.
    PlanStep step;
    double elapsed_in_step = 0.0;
    // Engine seconds left in the step (a distance step at its own pace).
    double remaining_in_step = 0.0;
    double fraction_through_step = 0.0;
    // Watts on a bike, metres per second on a run.
    double target = 0.0;
    // The next step's start value; absent on the last step.
    std::optional<double> next_target;
    // Metres left in a step measured by distance; absent for a timed step.
    std::optional<double> remaining_meters;
    double remaining_in_plan = 0.0;
    double fraction_through_plan = 0.0;
    // The plan is over; the cursor then stays on the last step.
    bool finished = false;

    bool operator==(const PlanCursor&) const = default;
};

}  // namespace plan
