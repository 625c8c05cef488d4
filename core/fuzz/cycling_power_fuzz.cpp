// Cycling Power Measurement packets.
#include <cstddef>
#include <cstdint>
#include <span>

#include "decode/measurements.hpp"

// Passes the whole input to the decoder as one packet; any result is accepted, only crashes count.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> packet(data, size);
    (void)decode::decode_cycling_power(packet);
    return 0;
}
