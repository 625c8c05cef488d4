// WorkoutPlan::from_zwo: a Zwift workout file read, then validated and flattened like any plan.
#include <fmt/format.h>

#include "logging/logging.hpp"
#include "plan/workout_plan.hpp"
#include "plan/zwo_reader.hpp"
#include "util/rounding.hpp"

namespace plan {

// A fault in decoding and a refusal by from_raw end up in the same PlanResult, so one branch below
// logs both and hands the error back.
PlanResult WorkoutPlan::from_zwo(std::string_view xml, std::optional<std::string_view> fallback_name,
                                 std::optional<double> ftp_watts) {
    constexpr const char* target = "pedalwick::plan";
    auto raw = zwo::decode(xml, ftp_watts);
    // The decoder's message becomes the error as it stands, because decode already words it for
    // the rider.
    PlanResult plan = raw.ok() ? from_raw(raw.value(), fallback_name)
                               : PlanResult(Err{PlanError::invalid(std::move(raw).error())});
    if (!plan.ok()) {
        logging::log_with(logging::LogLevel::Warn, target,
                          [&] { return fmt::format("Rejected .zwo plan: {}", plan.error().message()); });
        return plan;
    }
    // Borrowed from the shared plan that `plan` holds, so it stays valid until the return.
    const WorkoutPlan& loaded = *plan.value();
    logging::log_with(logging::LogLevel::Info, target, [&] {
        return fmt::format("Loaded .zwo plan \"{}\": {} steps, {} s", loaded.name(), loaded.steps_.size(),
                           rounding::to_int<std::int64_t>(loaded.total_duration()));
    });
    return plan;
}

}  // namespace plan
