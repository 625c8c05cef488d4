// Reads arbitrary bytes as a plan file. A refusal must carry a message; a plan that reads must hold
// together: at least one step, finite non-negative durations on one time line, and a cursor that stays in
// range as the workout moves on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plan/workout_plan.hpp"

namespace {
void require(bool condition) {
    if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = plan::WorkoutPlan::from_json(text, "fuzz.json");
    if (!result.ok()) {
        require(!result.error().message().empty());
        return 0;
    }
    plan::WorkoutPlan& workout = *result.value();
    const auto steps = workout.steps();
    require(!steps.empty() && steps.size() <= plan::MAX_PLAN_STEPS);
    double line = 0.0;
    for (const auto& step : steps) {
        require(std::isfinite(step.duration) && step.duration >= 0.0);
        require(step.cumulative_start == line);
        line += step.duration;
    }
    require(std::isfinite(workout.total_duration()));

    const double total = workout.total_duration();
    double meters = 0.0;
    for (int tick = 0; tick <= 40; ++tick) {
        const double seconds = total * tick / 32.0;
        meters += 50.0 * tick;
        const auto cursor = workout.cursor(seconds, meters);
        require(cursor.step_index < cursor.step_count && cursor.step_count == steps.size());
        require(cursor.fraction_through_plan >= 0.0 && cursor.fraction_through_plan <= 1.0);
        require(cursor.fraction_through_step >= 0.0 && cursor.fraction_through_step <= 1.0);
        require(!std::isnan(cursor.target) && !std::isnan(cursor.remaining_in_plan));
    }
    return 0;
}
