#pragma once
// The result of a workout as the account server and the webhook ingest it, and its JSON text. The key
// casing is the server's contract: snake_case at the top level, camelCase inside the summary and samples.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "recording/workout_sample.hpp"
#include "recording/workout_summary.hpp"

namespace recording {

struct WorkoutPushPayload {
    std::string workout_id;  // generated at the start; ingest drops a retried push by it
    std::string source;      // always "pedalwick"
    std::string name;        // the mode's activity name
    std::string sport_type;  // the mode's sport on the training service
    std::string start_date_local;  // YYYY-MM-DDTHH:MM:SS, no zone suffix
    std::string start_date_utc;    // YYYY-MM-DDTHH:MM:SSZ
    std::int64_t elapsed_time = 0;  // engine seconds, like moving_time
    std::int64_t moving_time = 0;
    double distance = 0;  // metres, one decimal; 0 for rides and mock swims
    bool trainer = true;
    std::string description;  // the note, trimmed
    WorkoutSummary summary;
    std::vector<WorkoutSample> samples;  // every sample, or an even subset that keeps the last second

    bool operator==(const WorkoutPushPayload&) const = default;
};

// At most `limit` samples (for a limit of at least 2): every step-th sample from the first, step =
// ceil(n / (limit - 1)), then the last sample when its second is not already the last one kept.
std::vector<WorkoutSample> thin_samples(std::span<const WorkoutSample> samples, std::size_t limit);

// Compact JSON, members in the contract's order.
std::string workout_payload_json(const WorkoutPushPayload& payload);

}  // namespace recording
