/*
 * Prepares a finished workout for sending: thin_samples brings a long sample list under a limit,
 * and workout_payload_json writes a payload as JSON text. The two are independent: the JSON step
 * writes the samples it is given, so thinning has to happen while the payload is built.
 */
#include "recording/workout_payload.hpp"

#include "json/writer.hpp"

namespace recording {

std::vector<WorkoutSample> thin_samples(std::span<const WorkoutSample> samples, std::size_t limit) {
    const std::size_t n = samples.size();
    // A limit of 0 or 1 cannot hold both ends and would break the division below, so such a call
    // returns everything.
    if (limit < 2 || n <= limit) return {samples.begin(), samples.end()};
    // Division rounded up, so the stepped samples number at most limit - 1 and leave room for the
    // last one. For 3600 samples and a limit of 1200, 3600 / 1199 rounds up to 4: indices 0 to
    // 3596 give 900 samples, and the last makes 901.
    const std::size_t step = n / (limit - 1) + (n % (limit - 1) != 0 ? 1 : 0);
    std::vector<WorkoutSample> kept;
    kept.reserve(n / step + 2);
    for (std::size_t index = 0; index < n; index += step) kept.push_back(samples[index]);
    // Compares seconds, not indices, so a last sample that repeats the second already kept is not
    // added.
    if (kept.empty() || kept.back().t != samples.back().t) kept.push_back(samples.back());
    return kept;
}

namespace {

void write_summary(json::Writer& writer, const WorkoutSummary& summary) {
    writer.begin_object()
        .member("mode", summary.mode)
        .member("elapsedSeconds", summary.elapsed_seconds)
        .member("engineSeconds", summary.engine_seconds)
        .member("distanceMeters", summary.distance_meters)
        .member("avgSpeedMps", summary.avg_speed_mps)
        .member("maxSpeedMps", summary.max_speed_mps)
        .member("avgPowerWatts", summary.avg_power_watts)
        .member("maxPowerWatts", summary.max_power_watts)
        .member("avgHeartRateBpm", summary.avg_heart_rate_bpm)
        .member("maxHeartRateBpm", summary.max_heart_rate_bpm)
        .member("avgCadenceRpm", summary.avg_cadence_rpm)
        .member("avgInclinePercent", summary.avg_incline_percent)
        .member("sampleCount", summary.sample_count)
        .end_object();
}

void write_sample(json::Writer& writer, const WorkoutSample& sample) {
    writer.begin_object()
        .member("t", sample.t)
        .member("speedMps", sample.speed_mps)
        .member("powerWatts", sample.power_watts)
        .member("heartRateBpm", sample.heart_rate_bpm)
        .member("cadenceRpm", sample.cadence_rpm)
        .member("inclinePercent", sample.incline_percent)
        .member("engine", sample.engine)
        .end_object();
}

}  // namespace

// The key spellings are fixed by the receiver, so renaming a C++ field must not change them here.
std::string workout_payload_json(const WorkoutPushPayload& payload) {
    constexpr std::size_t bytes_per_sample = 160;  // seven members, doubles often at full precision
    json::Writer writer(1024 + payload.description.size() + payload.samples.size() * bytes_per_sample);
    writer.begin_object()
        .member("workout_id", payload.workout_id)
        .member("source", payload.source)
        .member("name", payload.name)
        .member("sport_type", payload.sport_type)
        .member("start_date_local", payload.start_date_local)
        .member("start_date_utc", payload.start_date_utc)
        .member("elapsed_time", payload.elapsed_time)
        .member("moving_time", payload.moving_time)
        .member("distance", payload.distance)
        .member("trainer", payload.trainer)
        .member("description", payload.description);
    // The key comes first and write_summary then supplies the object that is its value.
    writer.key("summary");
    write_summary(writer, payload.summary);
    writer.key("samples").begin_array();
    for (const WorkoutSample& sample : payload.samples) write_sample(writer, sample);
    writer.end_array().end_object();
    return std::move(writer).take();
}

}  // namespace recording
