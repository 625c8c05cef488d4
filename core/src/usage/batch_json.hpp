#pragma once
// The usage batch: the one JSON document in which usage counts leave the core, and its strict reading back.
#include <optional>
#include <string>
#include <string_view>

#include "usage/counts.hpp"
#include "usage/usage_context.hpp"

namespace usage {

// The batch text for non-empty counts: the cleaned context, then every member of the counts.
std::string write_batch(const Counts& counts, const UsageContext& context);

// The counts of a stored batch, or none when the text breaks any rule of the format.
std::optional<Counts> read_batch(std::string_view text);

}  // namespace usage
