// CSC Measurement packets: the input is cut into packets at its first byte's remainder so that one sensor's
// crank history sees several packets in a row.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "decode/measurements.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t packet_size = 1 + data[0] % 16;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    decode::CrankHistory history;
    while (!rest.empty()) {
        const auto packet = rest.first(std::min(packet_size, rest.size()));
        const auto result = decode::decode_cycling_cadence(packet, history);
        if (result.ok() && result.value().cadence_rpm && !(*result.value().cadence_rpm >= 0)) __builtin_trap();
        rest = rest.subspan(packet.size());
    }
    return 0;
}
