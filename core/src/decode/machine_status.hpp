#pragma once
// Fitness Machine Status 0x2ADA: what the machine says happened to it (its op code and, for the events the
// application acts on, the parameter). The application watches it for a trainer that takes control away.
#include <cstdint>
#include <optional>
#include <span>

#include "decode/decode_error.hpp"
#include "util/result.hpp"

namespace decode {

struct MachineStatus {
    enum class Kind {
        Reset,                  // 0x01
        StoppedOrPaused,        // 0x02, by the user
        StoppedBySafetyKey,     // 0x03
        StartedOrResumed,       // 0x04, by the user
        TargetPowerChanged,     // 0x08
        SimulationChanged,      // 0x12, indoor bike simulation parameters
        ControlPermissionLost,  // 0xFF
        Other,                  // any other op code
    };
    Kind kind = Kind::Other;
    std::uint8_t op_code = 0;
    std::optional<std::int16_t> target_power_watts;  // TargetPowerChanged only
    bool operator==(const MachineStatus&) const = default;
};

// An empty packet, or a target power change without its watts, is rejected (with the decoders' throttled
// warning); parameters of the other events and trailing bytes are not looked at.
Result<MachineStatus, DecodeError> decode_machine_status(std::span<const std::uint8_t> packet);

}  // namespace decode
