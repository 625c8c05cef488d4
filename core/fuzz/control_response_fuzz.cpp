// Fitness Machine Control Point indications.
#include <cstddef>
#include <cstdint>
#include <span>

#include "decode/control_point.hpp"

// Decodes the input as one packet and also builds the result's debug text, so both paths get
// exercised.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = decode::decode_control_response(std::span<const std::uint8_t>(data, size));
    (void)result.debug_text();
    return 0;
}
