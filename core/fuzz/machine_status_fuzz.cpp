// Fitness Machine Status packets.
#include <cstddef>
#include <cstdint>
#include <span>

#include "decode/machine_status.hpp"

// Treats the whole input as one status packet and discards the result; only crashes matter.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)decode::decode_machine_status(std::span<const std::uint8_t>(data, size));
    return 0;
}
