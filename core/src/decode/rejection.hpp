#pragma once
// The throttled warning a decoder logs before it returns a rejected packet's error.
#include <cstdint>
#include <span>

#include "decode/decode_error.hpp"
#include "util/result.hpp"

namespace decode {

struct PacketKind {
    const char* name;          // as shown in the warning: "heart rate"
    const char* throttle_key;  // one per decoder: "decode.heart_rate"
};

inline constexpr PacketKind HEART_RATE_PACKET{"heart rate", "decode.heart_rate"};
inline constexpr PacketKind CYCLING_POWER_PACKET{"cycling power", "decode.power"};
inline constexpr PacketKind CADENCE_PACKET{"cadence", "decode.cadence"};
inline constexpr PacketKind RUNNING_PACKET{"running speed and cadence", "decode.running"};
inline constexpr PacketKind INDOOR_BIKE_PACKET{"indoor bike data", "decode.indoor_bike"};
inline constexpr PacketKind TREADMILL_PACKET{"treadmill data", "decode.treadmill"};
inline constexpr PacketKind MACHINE_STATUS_PACKET{"fitness machine status", "decode.machine_status"};

// Logs "Rejected {} packet [{}]: {}" (at most once per kind every 10 s) and returns the error.
Err<DecodeError> rejected(const PacketKind& kind, std::span<const std::uint8_t> packet, const DecodeError& error);

}  // namespace decode
