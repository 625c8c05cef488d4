#pragma once
// The values of a validated plan: its sport, the FTP test it measures and its flattened steps.
#include <optional>
#include <string>

#include "plan/ftp_test.hpp"

namespace plan {

enum class PlanSport { Bike, Run };

// "Bike" or "Run".
const char* debug_text(PlanSport sport);

inline constexpr double METERS_PER_MILE = 1609.344;

struct PlanStep {
    std::optional<std::string> name;
    // Engine seconds; for a step measured by distance, the time it takes at its own pace (an estimate).
    double duration = 0.0;
    // Set for a run step measured by distance, and for an until step (then an estimate).
    std::optional<double> distance_meters;
    // The length was written in "meters", so it is shown in metres rather than miles.
    bool in_meters = false;
    // The workout distance at which an until step ends, however far the workout had come when it began.
    std::optional<double> until_meters;
    // Watts on a bike, metres per second on a run; equal for a steady step.
    double start_value = 0.0;
    double end_value = 0.0;
    // The trainer holds the step through its control point. Never on a run.
    bool erg = false;
    // A bike step with no target, ridden by feel: values 0, never held.
    bool open = false;
    // Engine seconds at which the step begins, counting earlier distance steps by their estimates.
    double cumulative_start = 0.0;

    bool operator==(const PlanStep&) const = default;
};

}  // namespace plan
