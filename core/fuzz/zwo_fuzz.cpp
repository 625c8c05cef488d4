// Zwift workout files: read with and without an FTP; a loaded plan must hold steps.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "plan/workout_plan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    for (const std::optional<double> ftp : {std::optional<double>(250.0), std::optional<double>()}) {
        const auto plan = plan::WorkoutPlan::from_zwo(xml, "fuzz.zwo", ftp);
        if (plan.ok() && plan.value()->steps().empty()) __builtin_trap();
    }
    return 0;
}
