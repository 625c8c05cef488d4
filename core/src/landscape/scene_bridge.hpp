#pragma once
// The texts exchanged with the landscape scene's page: the update call the application evaluates in it, and
// the page's frame statistics answer.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace landscape {

// A number as the shortest decimal that reads back as the same double, always a valid JavaScript number:
// positional with at least one fraction digit (0.0, 1234.5, 1000.0) for magnitudes from 0.0001 up to below
// 2^53, an exponent with its sign otherwise (5e-05, 1e+16); NaN and infinities as NaN, Infinity, -Infinity.
std::string scene_number(double value);

// pedalwickLandscape.update(<meters>, '<mode>', <unit>, '<label>'): the unit is 1000.0 and 'km' for
// kilometres, 1609.344 and 'mi' for miles. `mode` is run, ride or none.
std::string update_call(double meters, std::string_view mode, bool km);

inline constexpr std::string_view FRAME_STATS_CALL = "pedalwickLandscape.takeFrameStats()";

// Frames drawn, frames over 20 ms, frames over 33 ms.
using FrameStats = std::array<std::uint32_t, 3>;

// The page's answer "frames,over20,over33": split at commas, empty pieces dropped, pieces that are not an
// unsigned 32-bit decimal (digits after at most one sign; no spaces) skipped; exactly three numbers must
// remain.
std::optional<FrameStats> parse_frame_stats(std::string_view answer);

}  // namespace landscape
