// Where a plan stands: the marks of where each reached step began, extended as steps end and cut back when
// asked about an earlier moment.
#include <algorithm>

#include "plan/pace.hpp"
#include "plan/workout_plan.hpp"

namespace plan {

// Replaces whatever marks there were with a single one, so the first step starts at this time and
// distance.
void WorkoutPlan::begin(double engine_seconds, double distance_meters) {
    std::lock_guard lock(mutex_);
    starts_.assign(1, StepStart{engine_seconds, distance_meters});
}

// Mark i holds the time and distance at which step i began, so the last mark belongs to the
// current step. One mark more than there are steps means that the plan is over. The lock covers
// the whole call because even a query adds or drops marks.
PlanCursor WorkoutPlan::cursor(double s, double d) {
    std::lock_guard lock(mutex_);
    // Drops the marks that lie after the moment asked about, in time or in distance, so going back
    // reopens earlier steps.
    std::erase_if(starts_, [&](const StepStart& mark) { return !(s >= mark.seconds && d >= mark.meters); });
    // With no mark left, or before `begin`, the plan counts from zero.
    if (starts_.empty()) starts_.push_back({0.0, 0.0});

    const std::size_t count = steps_.size();
    // One call can pass several steps. With timed steps of 300 s and 60 s begun at 0, a first call
    // at 400 s adds marks at 300 and 360 and leaves the third step 40 s old.
    while (starts_.size() <= count) {
        const PlanStep& step = steps_[starts_.size() - 1];
        const StepStart start = starts_.back();
        if (step.until_meters || step.distance_meters) {
            const double length = step.until_meters ? std::max(*step.until_meters - start.meters, 0.0)
                                                    : *step.distance_meters;
            if (length <= 0.0) {
                // A step whose mark is already behind takes neither time nor distance.
                starts_.push_back(start);
            } else if (d >= start.meters + length) {
                // Distance run past the end counts towards the next step.
                starts_.push_back({s, start.meters + length});  // the next step starts at this call's time
            } else {
                break;
            }
        } else if (s >= start.seconds + step.duration) {
            // Time past the end likewise counts towards the next step.
            starts_.push_back({start.seconds + step.duration, d});  // and at this call's distance
        } else {
            break;
        }
    }

    if (starts_.size() == count + 1) return finished_cursor();
    const std::size_t index = starts_.size() - 1;
    return running_cursor(index, starts_.back(), s, d);
}

// Like running_cursor, this is called with the mutex held and must not lock it again.
PlanCursor WorkoutPlan::finished_cursor() const {
    const PlanStep& last = steps_.back();
    PlanCursor c;
    c.step_index = static_cast<std::uint32_t>(steps_.size() - 1);
    c.step_count = static_cast<std::uint32_t>(steps_.size());
    c.step = last;
    c.elapsed_in_step = last.duration;
    c.remaining_in_step = 0.0;
    c.fraction_through_step = 1.0;
    c.target = last.end_value;
    if (last.distance_meters) c.remaining_meters = 0.0;
    c.remaining_in_plan = 0.0;
    c.fraction_through_plan = 1.0;
    c.finished = true;
    return c;
}

PlanCursor WorkoutPlan::running_cursor(std::size_t index, StepStart start, double s, double d) const {
    PlanCursor c;
    c.step_index = static_cast<std::uint32_t>(index);
    c.step_count = static_cast<std::uint32_t>(steps_.size());
    c.step = steps_[index];
    PlanStep& step = c.step;
    if (step.until_meters) {
        // Changes the cursor's copy, not the plan, so the length follows from where the step
        // really began.
        step.distance_meters = std::max(*step.until_meters - start.meters, 0.0);
        step.duration = time_over_distance(*step.distance_meters, step.start_value, step.end_value);
    }
    c.elapsed_in_step = std::max(s - start.seconds, 0.0);
    if (step.distance_meters) {
        const double length = *step.distance_meters;
        const double covered = std::min(length, std::max(d - start.meters, 0.0));
        c.remaining_meters = length - covered;
        c.fraction_through_step = length > 0.0 ? covered / length : 1.0;
        // A mile at 8:30 with a quarter covered leaves 0.75 × 510 = 382.5 s, however long that
        // quarter took.
        c.remaining_in_step = (1.0 - c.fraction_through_step) * step.duration;
    } else {
        c.fraction_through_step = step.duration > 0.0 ? std::min(c.elapsed_in_step / step.duration, 1.0) : 1.0;
        c.remaining_in_step = std::max(step.duration - c.elapsed_in_step, 0.0);
    }
    c.target = step.start_value + (step.end_value - step.start_value) * std::clamp(c.fraction_through_step, 0.0, 1.0);
    if (index + 1 < steps_.size()) c.next_target = steps_[index + 1].start_value;

    c.remaining_in_plan = c.remaining_in_step;
    // Later steps count with their planned durations, including the estimates for "untilMiles"
    // steps.
    for (std::size_t later = index + 1; later < steps_.size(); ++later) c.remaining_in_plan += steps_[later].duration;
    const double total = total_duration();
    // Measured by the time left, so 300 s left of 1200 gives 0.75. The clamp is needed because a
    // step measured again can leave more time than the planned total.
    c.fraction_through_plan = total > 0.0 ? std::clamp(1.0 - c.remaining_in_plan / total, 0.0, 1.0) : 1.0;
    c.finished = false;
    return c;
}

}  // namespace plan
