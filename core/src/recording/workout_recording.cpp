/*
 * Keeps the growing state of one workout behind a mutex and derives the results from it. append
 * and the setters change the state while readers take copies or compute under the same lock, so
 * each call sees one consistent moment. Mode, start time, offset and id are constant and need no
 * lock. The payload is the common base: tcx asks for it without a sample limit and encodes the
 * result.
 */
#include "recording/workout_recording.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "recording/clock_text.hpp"
#include "recording/mode_texts.hpp"
#include "recording/workout_summary.hpp"
#include "tcx/tcx_writer.hpp"
#include "text/characters.hpp"
#include "util/rounding.hpp"
#include "util/saturating.hpp"

namespace recording {

std::shared_ptr<WorkoutRecording> WorkoutRecording::create(WorkoutMode mode, double started_at,
                                                           std::int32_t utc_offset_seconds, std::string workout_id) {
    // The constructor is private, which std::make_shared could not reach, hence the plain new.
    return std::shared_ptr<WorkoutRecording>(
        new WorkoutRecording(mode, started_at, utc_offset_seconds, std::move(workout_id)));
}

std::shared_ptr<WorkoutRecording> WorkoutRecording::restore(WorkoutMode mode, double started_at,
                                                            std::int32_t utc_offset_seconds, std::string workout_id,
                                                            State state) {
    auto recording = create(mode, started_at, utc_offset_seconds, std::move(workout_id));
    // No lock is needed, since nobody else holds the new recording yet. The state is taken as
    // given, without checks.
    recording->state_ = std::move(state);
    return recording;
}

WorkoutRecording::WorkoutRecording(WorkoutMode mode, double started_at, std::int32_t utc_offset_seconds,
                                   std::string workout_id)
    : mode_(mode), started_at_(started_at), utc_offset_seconds_(utc_offset_seconds), workout_id_(std::move(workout_id)) {}

void WorkoutRecording::append(const SampleInput& input) {
    // Converted before the lock is taken, so readers wait only for the store itself.
    const WorkoutSample sample = sample_from(input);
    std::lock_guard lock(mutex_);
    // The totals follow the latest sample, not the largest: if the seconds go back, so do they.
    state_.last_elapsed_seconds = sample.t;
    state_.last_engine_seconds = rounding::to_int<std::int64_t>(input.engine_seconds);
    state_.last_distance_meters = mode_ == WorkoutMode::Running ? input.distance_meters : 0.0;
    state_.samples.push_back(sample);
}

bool WorkoutRecording::is_empty() const {
    std::lock_guard lock(mutex_);
    return state_.samples.empty();
}

std::size_t WorkoutRecording::sample_count() const {
    std::lock_guard lock(mutex_);
    return state_.samples.size();
}

void WorkoutRecording::set_note(std::string note) {
    std::lock_guard lock(mutex_);
    state_.note = std::move(note);
}

// Returns a copy, because a reference could be read after the lock is gone while set_note changes
// the text.
std::string WorkoutRecording::note() const {
    std::lock_guard lock(mutex_);
    return state_.note;
}

// Both values change under one lock, so an estimate cannot pair a new test with the old start.
// `first_sample` is stored unchecked and may lie beyond the samples held.
void WorkoutRecording::set_ftp_test(std::optional<plan::FtpTest> test, std::size_t first_sample) {
    std::lock_guard lock(mutex_);
    state_.ftp_test = test;
    state_.ftp_test_first_sample = first_sample;
}

std::optional<FtpEstimate> WorkoutRecording::ftp_estimate() const {
    std::lock_guard lock(mutex_);
    const std::span<const WorkoutSample> samples(state_.samples);
    // A start past the end would make subspan undefined, so it is capped: a start of 300 with 200
    // samples gives an empty span. The span views the list without copying, so the lock must last
    // through the estimate.
    return estimate_ftp(state_.ftp_test, samples.subspan(std::min(state_.ftp_test_first_sample, samples.size())));
}

State WorkoutRecording::state_from(std::size_t first_sample) const {
    std::lock_guard lock(mutex_);
    // Copied field by field to spare the samples before `first_sample`. A field added to State
    // must be added here too, or the journal would see its default value. ftp_test_first_sample
    // still counts from the start of the recording, not of the copied list.
    State copy;
    const auto first = state_.samples.begin() + static_cast<std::ptrdiff_t>(std::min(first_sample, state_.samples.size()));
    copy.samples.assign(first, state_.samples.end());
    copy.note = state_.note;
    copy.last_elapsed_seconds = state_.last_elapsed_seconds;
    copy.last_engine_seconds = state_.last_engine_seconds;
    copy.last_distance_meters = state_.last_distance_meters;
    copy.ftp_test = state_.ftp_test;
    copy.ftp_test_first_sample = state_.ftp_test_first_sample;
    return copy;
}

std::int64_t WorkoutRecording::start_second() const noexcept {
    // The floor comes before the conversion, so 100.7 gives 100 however to_int rounds.
    return rounding::to_int<std::int64_t>(std::floor(started_at_));
}

WorkoutPushPayload WorkoutRecording::payload_with_limit(std::size_t limit) const {
    const ModeTexts texts = mode_texts(mode_);
    const std::int64_t start = start_second();
    WorkoutPushPayload payload;
    payload.workout_id = workout_id_;
    payload.source = "pedalwick";
    payload.name = texts.activity_name;
    payload.sport_type = texts.sport_type;
    // The local time is the start shifted by the offset and then formatted like UTC: a start of 0
    // with an offset of 3600 reads one o'clock.
    payload.start_date_local = civil_datetime(saturating::add(start, utc_offset_seconds_));
    payload.start_date_utc = civil_datetime(start) + "Z";
    // Held to the end so that summary, times, note and samples belong together. The mutex is not
    // recursive, so calling note() or sample_count() from here on would deadlock.
    std::lock_guard lock(mutex_);
    // Computed from the full state before thinning, so the sample limit does not alter the
    // summary.
    payload.summary = summarize(mode_, state_);
    payload.elapsed_time = state_.last_engine_seconds;
    payload.moving_time = state_.last_engine_seconds;
    payload.distance = payload.summary.distance_meters;
    payload.trainer = true;
    payload.description = text::trim_white_space(state_.note);
    payload.samples = thin_samples(state_.samples, limit);
    return payload;
}

std::string WorkoutRecording::tcx() const {
    // The limit can't be exceeded, so thin_samples returns the list whole. The lock is already
    // released when the encoding runs on the copy.
    return tcx::encode(payload_with_limit(std::numeric_limits<std::size_t>::max()), start_second());
}

}  // namespace recording
