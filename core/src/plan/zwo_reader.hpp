#pragma once
// Zwift workout files (.zwo) read into a plan as written, for WorkoutPlan::from_zwo to validate and flatten.
// Only bike workouts; every power is a fraction of the athlete's FTP and becomes whole watts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "plan/raw_plan.hpp"
#include "util/result.hpp"

namespace plan::zwo {

// The plan as written, or the message of the first fault in document order.
Result<RawPlan, std::string> decode(std::string_view xml, std::optional<double> ftp_watts);

// One element inside <workout> with its raw attributes; `number` is its 1-based position among the blocks.
class Block {
public:
    Block(std::string_view raw_attributes, std::size_t number) : attributes_(raw_attributes), number_(number) {}

    // The first attribute whose local name equals `name` in any ASCII letter case, as a number; nothing when
    // there is none; a message when its value is not a number.
    Result<std::optional<double>, std::string> number(std::string_view name) const;

private:
    std::string_view attributes_;
    std::size_t number_;
};

}  // namespace plan::zwo
