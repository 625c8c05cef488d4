/*
 * Collects usage counts in one State guarded by one mutex. Events during a workout only set flags;
 * workout_ended freezes them into a pending entry, and workout_outcome later moves that entry into
 * the counts. The flags are right only if workout_started runs before the workout's own events.
 * pending_json writes the counts out as a batch, and merge_json adds a stored batch back in.
 */
#include "usage/usage_log.hpp"

#include <algorithm>
#include <array>

#include "usage/batch_json.hpp"
#include "usage/clean_text.hpp"
#include "util/rounding.hpp"

namespace usage {
namespace {

constexpr std::array<std::string_view, 4> KNOWN_PUSH_CODES = {"complete", "failed", "rejected", "unreachable"};

// Keeps arbitrary text out of the counts: "failed" stays as it is, while "timeout" becomes
// "other".
std::string stored_push_code(std::string_view code) {
    const bool known = std::find(KNOWN_PUSH_CODES.begin(), KNOWN_PUSH_CODES.end(), code) != KNOWN_PUSH_CODES.end();
    return std::string(known ? code : "other");
}

}  // namespace

// The constructor is private, which std::make_shared could not reach, hence the plain new.
std::shared_ptr<UsageLog> UsageLog::create() { return std::shared_ptr<UsageLog>(new UsageLog()); }

void UsageLog::launched() {
    std::lock_guard lock(mutex_);
    state_.counts.launches += 1;
}

void UsageLog::panel_open(UsagePanel panel, double seconds) {
    if (!(seconds > 0.0)) return;  // also a NaN
    std::lock_guard lock(mutex_);
    auto& total = state_.counts.panels[std::string(panel_key(panel))];
    // One call passes on at most 86400 seconds, so 100000 or infinity goes in as 86400.
    total = add_panel_seconds(total, std::min(seconds, MAX_PANEL_SECONDS_PER_CALL));
}

void UsageLog::overlay(bool on) {
    std::lock_guard lock(mutex_);
    state_.overlay_on = on;
    // Switching the overlay off does not clear this flag; only the next workout_started sets it
    // anew.
    state_.overlay_used = state_.overlay_used || on;
}

void UsageLog::erg_written() {
    std::lock_guard lock(mutex_);
    state_.erg_used = true;
}

void UsageLog::gearing_written() {
    std::lock_guard lock(mutex_);
    state_.gearing_used = true;
}

void UsageLog::workout_started() {
    std::lock_guard lock(mutex_);
    state_.erg_used = false;
    state_.gearing_used = false;
    // An overlay that is already on counts as used from the first second, so this flag starts from
    // the current setting and not from false.
    state_.overlay_used = state_.overlay_on;
}

void UsageLog::workout_ended(recording::WorkoutMode mode, bool plan, bool step_chime, double seconds) {
    std::lock_guard lock(mutex_);
    // An earlier workout still waiting for its outcome is recorded as unpushed here; the
    // assignment below would otherwise drop it uncounted.
    if (state_.pending) record_workout(state_.counts, *state_.pending, UsageOutcome::Unpushed);
    state_.pending = PendingWorkout{
        .seconds = seconds,
        .mode = mode,
        .erg = state_.erg_used,
        .gearing = state_.gearing_used,
        .overlay = state_.overlay_used,
        .plan = plan,
        .step_chime = step_chime,
    };
}

void UsageLog::workout_outcome(UsageOutcome outcome) {
    std::lock_guard lock(mutex_);
    // With nothing pending the call does nothing, so a repeated outcome for one workout is not
    // counted twice.
    if (!state_.pending) return;
    record_workout(state_.counts, *state_.pending, outcome);
    state_.pending.reset();
}

void UsageLog::push_result(bool ok, std::string_view code, std::optional<double> seconds) {
    std::lock_guard lock(mutex_);
    auto& pushes = state_.counts.pushes;
    // A full list keeps its earliest entries and drops later results.
    if (pushes.size() >= MAX_LIST_ENTRIES) return;
    // Stays empty when no duration was given, which keeps that case apart from a duration of 0. A
    // given 2.5 is stored as 3, and -4.0 as 0.
    std::optional<std::uint32_t> counted;
    // std::max keeps a NaN (its first argument), which to_int turns into 0.
    if (seconds) counted = rounding::to_int<std::uint32_t>(std::max(*seconds, 0.0));
    pushes.push_back(PushEntry{.ok = ok, .code = stored_push_code(code), .seconds = counted});
}

void UsageLog::updated(std::string_view from, std::string_view to, bool ok) {
    std::lock_guard lock(mutex_);
    auto& updates = state_.counts.updates;
    if (updates.size() >= MAX_LIST_ENTRIES) return;
    updates.push_back(UpdateEntry{.from = text(from), .to = text(to), .ok = ok});
}

void UsageLog::problem(std::string_view target, bool error) {
    // The suffix gives errors and warnings of one target separate keys. The key is built before
    // the lock is taken, to hold the lock briefly.
    const std::string key = text(target) + (error ? ".error" : ".warn");
    std::lock_guard lock(mutex_);
    count_problem(state_.counts.problems, key, 1);
}

void UsageLog::landscape_minute(std::uint32_t frames, std::uint32_t over_20ms, std::uint32_t over_33ms) {
    std::lock_guard lock(mutex_);
    auto& landscape = state_.counts.landscape;
    landscape.minutes += 1;
    landscape.frames += frames;
    landscape.frames_over_20ms += over_20ms;
    landscape.frames_over_33ms += over_33ms;
}

void UsageLog::onboarding(std::string_view furthest, bool finished) {
    const std::string step = text(furthest);
    std::lock_guard lock(mutex_);
    auto& entry = state_.counts.onboarding;
    // The step is counted whether or not the athlete finished; finished is a separate tally.
    entry.furthest[step] += 1;
    if (finished) entry.finished += 1;
}

void UsageLog::clear() {
    std::lock_guard lock(mutex_);
    // Since the pending workout survives, its outcome is counted in the batch that starts after
    // this call.
    state_.counts = Counts{};
}

std::optional<std::string> UsageLog::pending_json(const UsageContext& context) const {
    std::lock_guard lock(mutex_);
    if (state_.counts == Counts{}) return std::nullopt;
    return write_batch(state_.counts, context);
}

void UsageLog::merge_json(std::string_view json) {
    // Parsed before the lock is taken, so a long text does not hold up other callers.
    const auto stored = read_batch(json);
    if (!stored) return;
    std::lock_guard lock(mutex_);
    merge_counts(state_.counts, *stored);
}

State UsageLog::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

}  // namespace usage
