/*
 * Turns plan JSON into a validated plan and reports the outcome. from_json calls parse, which
 * reads the text into a raw plan and passes it to from_raw for checking and flattening; the first
 * stage to fail ends the path, and its error goes to both the log and the caller. The other
 * functions derive their answers from the step list, which is const and so is read without the
 * mutex.
 */
#include "plan/workout_plan.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "logging/logging.hpp"
#include "plan/plan_json.hpp"
#include "util/rounding.hpp"

namespace plan {

namespace {
constexpr const char* LOG_TARGET = "pedalwick::plan";
}

const char* debug_text(PlanSport sport) {
    switch (sport) {
        case PlanSport::Bike: return "Bike";
        case PlanSport::Run: return "Run";
    }
    return "Bike";
}

WorkoutPlan::WorkoutPlan(std::string name, std::vector<PlanStep> steps, PlanSport sport,
                         std::optional<FtpTest> ftp_test, bool hide_clock)
    : name_(std::move(name)), steps_(std::move(steps)), sport_(sport), ftp_test_(ftp_test), hide_clock_(hide_clock) {}

PlanResult WorkoutPlan::parse(std::string_view json, std::optional<std::string_view> fallback_name) {
    auto raw = read_plan_json(json);
    // The prefix marks a fault in reading the JSON; a refusal by from_raw passes on unchanged.
    if (!raw.ok()) return Err{PlanError::invalid("Not a workout file: " + std::move(raw).error())};
    return from_raw(raw.value(), fallback_name);
}

PlanResult WorkoutPlan::from_json(std::string_view json, std::optional<std::string_view> fallback_name) {
    auto plan = parse(json, fallback_name);
    if (!plan.ok()) {
        logging::log_with(logging::LogLevel::Warn, LOG_TARGET,
                          [&] { return fmt::format("Rejected plan: {}", plan.error().message()); });
        return plan;
    }
    const WorkoutPlan& loaded = *plan.value();
    logging::log_with(logging::LogLevel::Info, LOG_TARGET, [&] {
        return fmt::format("Loaded plan \"{}\": {}, {} steps, {} s{}", loaded.name(), debug_text(loaded.sport()),
                           loaded.steps_.size(), rounding::to_int<std::int64_t>(loaded.total_duration()),
                           loaded.uses_erg() ? ", ERG" : "");
    });
    return plan;
}

bool WorkoutPlan::uses_erg() const {
    return std::any_of(steps_.begin(), steps_.end(), [](const PlanStep& step) { return step.erg; });
}

// Each cumulative start already counts the steps before it, so the last step is enough: one that
// begins at 600 s and lasts 300 s gives 900 s.
double WorkoutPlan::total_duration() const {
    if (steps_.empty()) return 0.0;
    return steps_.back().cumulative_start + steps_.back().duration;
}

}  // namespace plan
