#pragma once
// The anonymous usage counts the application shares when the athlete has opted in. Counts, durations and
// short cleaned labels only; the log has no notion of consent (the caller decides what to report).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "recording/workout_mode.hpp"
#include "usage/counts.hpp"
#include "usage/labels.hpp"
#include "usage/usage_context.hpp"

namespace usage {

inline constexpr double MAX_PANEL_SECONDS_PER_CALL = 86400.0;

struct State {
    Counts counts;
    std::optional<PendingWorkout> pending;
    bool erg_used = false;      // the running workout wrote an ERG target
    bool gearing_used = false;  // the running workout sent a virtual gear's grade
    bool overlay_used = false;  // overlay mode was on at some time during the running workout
    bool overlay_on = false;
};

class UsageLog {
public:
    static std::shared_ptr<UsageLog> create();

    UsageLog(const UsageLog&) = delete;
    UsageLog& operator=(const UsageLog&) = delete;

    void launched();
    void panel_open(UsagePanel panel, double seconds);
    void overlay(bool on);
    void erg_written();
    void gearing_written();
    void workout_started();
    void workout_ended(recording::WorkoutMode mode, bool plan, bool step_chime, double seconds);
    void workout_outcome(UsageOutcome outcome);
    void push_result(bool ok, std::string_view code, std::optional<double> seconds);
    void updated(std::string_view from, std::string_view to, bool ok);
    void problem(std::string_view target, bool error);
    void landscape_minute(std::uint32_t frames, std::uint32_t over_20ms, std::uint32_t over_33ms);
    void onboarding(std::string_view furthest, bool finished);
    // Empties the counts; a workout waiting for its outcome and the per-workout flags stay.
    void clear();

    // The batch of everything counted, or none when the counts are empty. Changes nothing.
    std::optional<std::string> pending_json(const UsageContext& context) const;
    // Adds the counts of a stored batch. A text that breaks any rule is ignored as a whole.
    void merge_json(std::string_view json);

    // A copy of the whole state, for inspection.
    State state() const;

private:
    UsageLog() = default;

    mutable std::mutex mutex_;
    State state_;
};

}  // namespace usage
