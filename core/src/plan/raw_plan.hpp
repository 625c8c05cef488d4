#pragma once
// A plan as written, before validation: what the plan JSON reader and the .zwo reader produce and
// `WorkoutPlan::from_raw` checks and flattens. An absent field is a key that was not given (or was null).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plan {

struct RawStep {
    std::optional<std::string> name = std::nullopt;
    std::optional<double> seconds = std::nullopt;
    std::optional<double> miles = std::nullopt;
    std::optional<double> meters = std::nullopt;
    std::optional<double> until_miles = std::nullopt;
    std::optional<double> watts = std::nullopt;
    std::optional<double> to_watts = std::nullopt;
    std::optional<std::string> pace = std::nullopt;
    std::optional<std::string> to_pace = std::nullopt;
    std::optional<bool> erg = std::nullopt;
    // With "steps", a repeat block: the children run this many times.
    std::optional<std::int64_t> repeat = std::nullopt;
    std::optional<std::vector<RawStep>> steps = std::nullopt;
};

struct RawPlan {
    std::optional<std::int64_t> version = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    std::optional<std::string> sport = std::nullopt;
    std::optional<bool> erg = std::nullopt;
    std::optional<std::string> ftp_test = std::nullopt;
    std::optional<bool> hide_clock = std::nullopt;
    std::optional<std::vector<RawStep>> steps = std::nullopt;
};

}  // namespace plan
