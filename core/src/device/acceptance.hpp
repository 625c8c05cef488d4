#pragma once
// Which discovered Bluetooth peripherals the scan lists: those advertising a service the application reads,
// those whose name carries a known fitness brand or model word, and, when the user asks to see all devices,
// any peripheral with a name.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace device {

// `advertised_services` in the 4-digit short form or the 36-character full form, in any letter case.
bool device_accepted(std::optional<std::string_view> name, std::span<const std::string> advertised_services,
                     bool show_all);

}  // namespace device
