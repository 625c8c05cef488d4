// The landscape page answers its frame statistics as text: reading must never crash, and what it reads must
// be three numbers that write back to text it reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "landscape/scene_bridge.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const auto stats = landscape::parse_frame_stats(answer);
    if (!stats) return 0;
    const std::string again =
        std::to_string((*stats)[0]) + "," + std::to_string((*stats)[1]) + "," + std::to_string((*stats)[2]);
    if (landscape::parse_frame_stats(again) != stats) std::abort();
    return 0;
}
