#pragma once
// What a usage batch holds, and the rules for adding to it: capped lists, capped problem keys, wrapping counts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/workout_mode.hpp"
#include "usage/labels.hpp"

namespace usage {

inline constexpr std::size_t MAX_LIST_ENTRIES = 200;
inline constexpr std::size_t MAX_PROBLEM_KEYS = 60;

struct WorkoutEntry {
    std::string kind;
    bool plan = false;
    bool erg = false;
    bool gearing = false;
    bool overlay = false;
    bool step_chime = false;
    std::uint32_t minutes = 0;
    std::string outcome;
    bool operator==(const WorkoutEntry&) const = default;
};

struct PushEntry {
    bool ok = false;
    std::string code;
    std::optional<std::uint32_t> seconds;
    bool operator==(const PushEntry&) const = default;
};

struct UpdateEntry {
    std::string from;
    std::string to;
    bool ok = false;
    bool operator==(const UpdateEntry&) const = default;
};

struct LandscapeEntry {
    std::uint32_t minutes = 0;
    std::uint64_t frames = 0;
    std::uint64_t frames_over_20ms = 0;
    std::uint64_t frames_over_33ms = 0;
    bool operator==(const LandscapeEntry&) const = default;
};

// std::string orders by unsigned bytes, so these maps are in the batch's key order.
template <typename V>
using KeyedCounts = std::map<std::string, V, std::less<>>;

struct OnboardingEntry {
    KeyedCounts<std::uint32_t> furthest;
    std::uint32_t finished = 0;
    bool operator==(const OnboardingEntry&) const = default;
};

struct Counts {
    std::uint32_t launches = 0;
    KeyedCounts<double> panels;
    std::vector<WorkoutEntry> workouts;
    std::vector<PushEntry> pushes;
    std::vector<UpdateEntry> updates;
    KeyedCounts<std::uint32_t> problems;
    LandscapeEntry landscape;
    OnboardingEntry onboarding;
    bool operator==(const Counts&) const = default;
};

// An ended workout waiting for its outcome.
struct PendingWorkout {
    double seconds = 0.0;
    recording::WorkoutMode mode = recording::WorkoutMode::Biking;
    bool erg = false;
    bool gearing = false;
    bool overlay = false;
    bool plan = false;
    bool step_chime = false;
    bool operator==(const PendingWorkout&) const = default;
};

// Appends the workout with its outcome unless the list is full.
void record_workout(Counts& counts, const PendingWorkout& workout, UsageOutcome outcome);

// Adds `amount` to the key's count; a new key only while the map holds fewer than 60 keys.
void count_problem(KeyedCounts<std::uint32_t>& problems, std::string_view key, std::uint32_t amount);

// Panel seconds never leave the finite range: a sum beyond it stops at the largest finite value.
double add_panel_seconds(double total, double seconds);

// Adds a stored batch to the counts (wrapping sums, lists cut to 200, problem keys capped at 60).
void merge_counts(Counts& counts, const Counts& stored);

}  // namespace usage
