#pragma once
// What the panel draws after a step: the board around the player and everyone's standing.
#include <cstdint>

#include "territory/board.hpp"
#include "territory/territory_types.hpp"

namespace territory {

inline constexpr std::uint32_t MAX_VIEW_SIDE = 1000;

TerritoryFrame build_frame(const Game& game, std::uint32_t view_width, std::uint32_t view_height);

}  // namespace territory
