#pragma once
// The saved form of a board ("PWT1"): who owns which ground and where everyone is, in a compact byte string.
// Trails, waypoints, homes, the highlight, the counters, the random state and the last step are not kept.
#include <cstdint>
#include <span>
#include <vector>

#include "territory/board.hpp"
#include "territory/territory_types.hpp"
#include "util/result.hpp"

namespace territory {

std::vector<std::uint8_t> write_snapshot(const Game& game);

// A new board from saved bytes, or why they are not one.
Result<Game, TerritoryError> restore(std::span<const std::uint8_t> bytes);

}  // namespace territory
