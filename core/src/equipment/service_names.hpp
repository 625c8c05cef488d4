#pragma once
// Names of the known services that device discovery reports.
#include <optional>
#include <string_view>

namespace equipment {

// The name of a service UUID given as text (any case, 16-bit short form or full form on the Bluetooth base),
// absent for a service the application does not know.
std::optional<std::string_view> service_name(std::string_view uuid);

}  // namespace equipment
