#pragma once
// The built-in FTP tests: "FTP ramp test" and "FTP 20-minute test", in that order.
#include <memory>
#include <vector>

#include "plan/workout_plan.hpp"

namespace plan {

// New plan objects on every call.
std::vector<std::shared_ptr<WorkoutPlan>> builtin_plans();

}  // namespace plan
