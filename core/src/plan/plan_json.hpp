#pragma once
// Plan JSON, version 1, read into the plan as written. Keys are case-sensitive, unknown keys are ignored, a
// null value counts as absent, a key given twice in any object is refused, and integers must be written
// without fraction or exponent.
#include <string>
#include <string_view>

#include "plan/raw_plan.hpp"
#include "util/result.hpp"

namespace plan {

// On failure, a description of the fault that ends with its byte position.
Result<RawPlan, std::string> read_plan_json(std::string_view json);

}  // namespace plan
