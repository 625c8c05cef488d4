/*
 * Adds usage to a Counts, either one event at a time or by merging a whole stored batch. Merging
 * reuses the rules for single additions, so the problem cap and the finite limit on panel seconds
 * hold on both paths. What exceeds a cap is dropped without a signal to the caller.
 */
#include "usage/counts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "util/rounding.hpp"

namespace usage {
namespace {

// Entries already in the list come first and stored ones fill the room left: with 150 present and
// 80 stored, the first 50 are taken.
template <typename Entry>
void append_capped(std::vector<Entry>& list, const std::vector<Entry>& stored) {
    for (const auto& entry : stored) {
        if (list.size() >= MAX_LIST_ENTRIES) break;
        list.push_back(entry);
    }
}

}  // namespace

void record_workout(Counts& counts, const PendingWorkout& workout, UsageOutcome outcome) {
    if (counts.workouts.size() >= MAX_LIST_ENTRIES) return;
    // std::max keeps a NaN (its first argument), which to_int turns into 0.
    const double minutes = std::max(workout.seconds, 0.0) / 60.0;
    counts.workouts.push_back(WorkoutEntry{
        .kind = std::string(mode_label(workout.mode)),
        .plan = workout.plan,
        .erg = workout.erg,
        .gearing = workout.gearing,
        .overlay = workout.overlay,
        .step_chime = workout.step_chime,
        .minutes = rounding::to_int<std::uint32_t>(minutes),
        .outcome = std::string(outcome_label(outcome)),
    });
}

void count_problem(KeyedCounts<std::uint32_t>& problems, std::string_view key, std::uint32_t amount) {
    auto found = problems.find(key);
    if (found != problems.end()) {
        // A known key still grows when the map is full; the cap holds back new keys only.
        found->second += amount;
    } else if (problems.size() < MAX_PROBLEM_KEYS) {
        problems.emplace(std::string(key), amount);
    }
}

double add_panel_seconds(double total, double seconds) {
    constexpr double largest = std::numeric_limits<double>::max();
    // Two huge totals can add up to infinity, which read_seconds would refuse on reading back, so
    // the sum is clamped.
    return std::clamp(total + seconds, -largest, largest);
}

void merge_counts(Counts& counts, const Counts& stored) {
    counts.launches += stored.launches;
    for (const auto& [key, seconds] : stored.panels) {
        // A key not seen before starts at 0.0, so its stored seconds become the total.
        auto& total = counts.panels[key];
        total = add_panel_seconds(total, seconds);
    }
    append_capped(counts.workouts, stored.workouts);
    append_capped(counts.pushes, stored.pushes);
    append_capped(counts.updates, stored.updates);
    for (const auto& [key, count] : stored.problems) count_problem(counts.problems, key, count);
    counts.landscape.minutes += stored.landscape.minutes;
    counts.landscape.frames += stored.landscape.frames;
    counts.landscape.frames_over_20ms += stored.landscape.frames_over_20ms;
    counts.landscape.frames_over_33ms += stored.landscape.frames_over_33ms;
    for (const auto& [step, count] : stored.onboarding.furthest) counts.onboarding.furthest[step] += count;
    counts.onboarding.finished += stored.onboarding.finished;
}

}  // namespace usage
