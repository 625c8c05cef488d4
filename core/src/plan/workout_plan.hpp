#pragma once
// A validated workout plan: repeat blocks unrolled, every step's endpoints in the unit the machine is driven
// in (watts for a bike, metres per second for a run) and every step placed on the plan's engine-time line.
// Immutable apart from the marks of where each reached step began, which `cursor` and `begin` keep.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_cursor.hpp"
#include "plan/plan_error.hpp"
#include "plan/plan_step.hpp"
#include "plan/raw_plan.hpp"
#include "util/result.hpp"

namespace plan {

class WorkoutPlan;
using PlanResult = Result<std::shared_ptr<WorkoutPlan>, PlanError>;

// A plan never holds more flattened steps than this.
inline constexpr std::uint32_t MAX_PLAN_STEPS = 10000;

class WorkoutPlan {
public:
    // Reads plan JSON (version 1); logs the outcome under "pedalwick::plan".
    static PlanResult from_json(std::string_view json, std::optional<std::string_view> fallback_name);
    // As from_json, without logging.
    static PlanResult parse(std::string_view json, std::optional<std::string_view> fallback_name);
    // Validates and flattens a plan as written; the name falls back to `fallback_name`, then "Workout".
    // Does not log.
    static PlanResult from_raw(const RawPlan& raw, std::optional<std::string_view> fallback_name);
    // Reads a Zwift workout file (defined with the .zwo reader).
    static PlanResult from_zwo(std::string_view xml, std::optional<std::string_view> fallback_name,
                               std::optional<double> ftp_watts);

    WorkoutPlan(const WorkoutPlan&) = delete;
    WorkoutPlan& operator=(const WorkoutPlan&) = delete;

    const std::string& name() const { return name_; }
    PlanSport sport() const { return sport_; }
    std::optional<FtpTest> ftp_test() const { return ftp_test_; }
    bool hide_clock() const { return hide_clock_; }
    std::vector<PlanStep> steps() const { return steps_; }
    // True when any step is held by the trainer.
    bool uses_erg() const;
    // The last step's cumulative start plus its duration.
    double total_duration() const;

    // Where the plan stands at `engine_seconds` into the workout with `distance_meters` covered. A moment
    // before some of the marks kept so far cuts them back.
    PlanCursor cursor(double engine_seconds, double distance_meters);
    // Restarts the plan at this moment (a plan picked up partway through a workout).
    void begin(double engine_seconds, double distance_meters);

private:
    struct StepStart {
        double seconds;
        double meters;
    };

    WorkoutPlan(std::string name, std::vector<PlanStep> steps, PlanSport sport, std::optional<FtpTest> ftp_test,
                bool hide_clock);

    PlanCursor finished_cursor() const;
    PlanCursor running_cursor(std::size_t index, StepStart start, double engine_seconds,
                              double distance_meters) const;

    const std::string name_;
    const std::vector<PlanStep> steps_;
    const PlanSport sport_;
    const std::optional<FtpTest> ftp_test_;
    const bool hide_clock_;

    std::mutex mutex_;
    std::vector<StepStart> starts_;  // guarded by mutex_
};

}  // namespace plan
