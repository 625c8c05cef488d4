#pragma once
// What the workout tick reads off the live state once a second, and the second of the workout it becomes.
#include <cstdint>
#include <optional>

namespace recording {

struct SampleInput {
    double elapsed_seconds = 0;  // wall time since the workout started
    double engine_seconds = 0;   // engine (moving) time so far
    double distance_meters = 0;  // the workout's distance so far
    std::optional<double> speed_mps = std::nullopt;  // absent while the sensor is not reporting
    std::optional<double> power_watts = std::nullopt;
    std::optional<double> heart_rate_bpm = std::nullopt;
    std::optional<double> cadence_rpm = std::nullopt;
    std::optional<double> incline_percent = std::nullopt;
    bool engine_running = false;
};

// The field names follow the account site's ingest contract; a metric that was absent is 0.
struct WorkoutSample {
    std::int64_t t = 0;  // whole seconds since the start
    double speed_mps = 0;
    double power_watts = 0;
    double heart_rate_bpm = 0;
    double cadence_rpm = 0;
    double incline_percent = 0;
    bool engine = false;

    bool operator==(const WorkoutSample&) const = default;
};

WorkoutSample sample_from(const SampleInput& input) noexcept;

}  // namespace recording
