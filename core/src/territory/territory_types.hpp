#pragma once
// The records that cross the territory game's boundary: what the panel hands in each step, what it gets back
// to draw, and how a saved board is refused.
#include <cstdint>
#include <string>
#include <vector>

namespace territory {

struct TerritoryInput {
    double now = 0.0;  // seconds on any monotonic clock
    double power_watts = 0.0;
    std::int8_t steer = 0;  // -1 left, 0 straight, 1 right
    bool autopilot = false;
    std::uint32_t view_width = 0;  // cells of board to return around the player
    std::uint32_t view_height = 0;
};

// One bot as the panel draws it.
struct TerritoryRider {
    std::uint8_t id = 0;  // the owner value of its cells
    std::string name;
    double x = 0.0;
    double y = 0.0;
    double heading = 0.0;
    double speed_mps = 0.0;
    double power_watts = 0.0;
    double owned_fraction = 0.0;
    std::uint32_t owned_cells = 0;
};

// Bits of a cell byte in `TerritoryFrame::cells` beside the owner id in the low four bits.
inline constexpr std::uint8_t CELL_TRAIL = 0x10;      // a trail lies here; the id is the trail's owner
inline constexpr std::uint8_t CELL_HIGHLIGHT = 0x20;  // won in the player's most recent capture

struct TerritoryFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t view_x = 0;  // top-left cell of `cells`, may be off the board
    std::int32_t view_y = 0;
    std::uint32_t view_width = 0;
    std::uint32_t view_height = 0;
    std::vector<std::uint8_t> cells;  // row-major view_width x view_height; off-board cells are 0
    double x = 0.0;
    double y = 0.0;
    double heading = 0.0;  // radians, 0 facing +x, clockwise on screen (y grows downward)
    double speed_mps = 0.0;
    double power_watts = 0.0;
    double owned_fraction = 0.0;
    std::uint32_t owned_cells = 0;
    std::uint32_t rank = 0;  // 1 = most ground
    std::uint32_t captures = 0;
    std::uint32_t last_capture_cells = 0;
    std::uint32_t trail_cuts = 0;
    std::vector<TerritoryRider> riders;  // the bots in board order
    std::uint64_t revision = 0;          // rises whenever ground changes hands
};

struct TerritoryError {
    enum class Kind { Invalid };
    Kind kind = Kind::Invalid;
    std::string message;  // "Not a Territory board: " and the reason

    static TerritoryError invalid(const char* reason) {
        return {Kind::Invalid, std::string("Not a Territory board: ") + reason};
    }
    const std::string& text() const { return message; }
    bool operator==(const TerritoryError&) const = default;
};

}  // namespace territory
