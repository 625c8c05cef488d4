/*
 * Gives the decoders one failure path: it hands the throttled logger a callback that formats the
 * packet and its shortfall, then returns the error.
 */
#include "decode/rejection.hpp"

#include <fmt/format.h>

#include "decode/hex.hpp"
#include "logging/throttle.hpp"

namespace decode {

Err<DecodeError> rejected(const PacketKind& kind, std::span<const std::uint8_t> packet, const DecodeError& error) {
    logging::warn_throttled("pedalwick::decode", kind.throttle_key, [&] {
        return fmt::format("Rejected {} packet [{}]: {}", kind.name, hex(packet), error.message());
    });
    return Err{error};
}

}  // namespace decode
