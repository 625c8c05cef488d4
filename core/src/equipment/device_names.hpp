#pragma once
// Cleaning of texts that come from devices, and the public form of an advertised name.
#include <cstddef>
#include <string>
#include <string_view>

namespace equipment {

inline constexpr std::size_t DEVICE_TEXT_LIMIT = 64;  // advertised names, Device Information values

// Controls removed, white space trimmed, cut to `limit` scalar values, trimmed again. Any bytes are accepted;
// ill-formed UTF-8 is replaced first.
std::string clean(std::string_view text, std::size_t limit);

// The advertised name without a last word that tells one unit from another ("KICKR CORE 1A2B" -> "KICKR CORE").
std::string public_name(std::string_view name);

// The exported form of public_name.
std::string equipment_public_name(std::string_view name);

}  // namespace equipment
