#pragma once

#include "plan/plan_step.hpp"

// The speed, in metres per second, of a running pace given in seconds per mile.
inline double mps(double seconds_per_mile) { return plan::METERS_PER_MILE / seconds_per_mile; }
