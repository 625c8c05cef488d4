#pragma once
// One workout's samples, a second at a time, with its note and FTP test; once the workout has ended it
// renders the push payload, the TCX text and the FTP estimate. A shared handle: the workout tick appends
// while the user interface reads.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "plan/ftp_test.hpp"
#include "recording/ftp_estimate.hpp"
#include "recording/recording_state.hpp"
#include "recording/workout_mode.hpp"
#include "recording/workout_payload.hpp"
#include "recording/workout_sample.hpp"

namespace recording {

class WorkoutRecording {
public:
    // The request body limit of the push payload.
    static constexpr std::size_t PAYLOAD_SAMPLE_LIMIT = 1200;

    // `started_at`: Unix seconds with fraction; `utc_offset_seconds`: the local zone's offset at the start;
    // `workout_id`: a lower-case UUID made by the application when the workout starts.
    static std::shared_ptr<WorkoutRecording> create(WorkoutMode mode, double started_at,
                                                    std::int32_t utc_offset_seconds, std::string workout_id);
    // A recording brought back with the state it had (from its journal).
    static std::shared_ptr<WorkoutRecording> restore(WorkoutMode mode, double started_at,
                                                     std::int32_t utc_offset_seconds, std::string workout_id,
                                                     State state);

    WorkoutRecording(const WorkoutRecording&) = delete;
    WorkoutRecording& operator=(const WorkoutRecording&) = delete;

    // Fixed at creation; read without the lock.
    WorkoutMode mode() const noexcept { return mode_; }
    double started_at() const noexcept { return started_at_; }
    std::int32_t utc_offset_seconds() const noexcept { return utc_offset_seconds_; }
    const std::string& workout_id() const noexcept { return workout_id_; }

    // Stores one second. No order is enforced: a sample whose second repeats or goes back is kept as well.
    void append(const SampleInput& input);
    bool is_empty() const;
    std::size_t sample_count() const;
    void set_note(std::string note);
    std::string note() const;
    // The FTP test the workout holds, measured over the samples from `first_sample` on (those recorded since the
    // test began); none: the workout measures nothing.
    void set_ftp_test(std::optional<plan::FtpTest> test, std::size_t first_sample = 0);
    std::optional<FtpEstimate> ftp_estimate() const;
    // A copy of the state whose sample list starts at `first_sample` (the samples before it are left out).
    State state_from(std::size_t first_sample) const;

    WorkoutPushPayload payload() const { return payload_with_limit(PAYLOAD_SAMPLE_LIMIT); }
    WorkoutPushPayload payload_with_limit(std::size_t limit) const;
    // The whole workout as a TCX document, every sample kept.
    std::string tcx() const;

private:
    WorkoutRecording(WorkoutMode mode, double started_at, std::int32_t utc_offset_seconds, std::string workout_id);

    // started_at rounded down to a whole second (saturating, NaN to 0).
    std::int64_t start_second() const noexcept;

    const WorkoutMode mode_;
    const double started_at_;
    const std::int32_t utc_offset_seconds_;
    const std::string workout_id_;

    mutable std::mutex mutex_;
    State state_;
};

}  // namespace recording
