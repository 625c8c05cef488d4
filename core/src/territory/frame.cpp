/*
 * Turns the board into what is drawn for one step: a window of cells centred on riders[0], the
 * player, with its figures and an entry per bot. The window's size and origin are settled first,
 * because fill_cells reads them from the frame. The game is only read, so the caller must keep it
 * from changing meanwhile.
 */
#include "territory/frame.hpp"

#include <algorithm>
#include <cmath>

namespace territory {
namespace {

// A request for 0 cells becomes 1 and anything above MAX_VIEW_SIDE is cut to it, which bounds the
// cell buffer to a million bytes.
std::uint32_t view_side(std::uint32_t asked) { return std::clamp<std::uint32_t>(asked, 1, MAX_VIEW_SIDE); }

void fill_cells(const Game& game, TerritoryFrame& frame) {
    const std::int64_t width = game.width();
    const std::int64_t height = game.height();
    // Starting from 0 lets the loops below skip rows and columns off the board.
    frame.cells.assign(std::size_t{frame.view_width} * frame.view_height, 0);
    // Columns of the window that lie on the board.
    const std::int64_t first_col = std::max<std::int64_t>(frame.view_x, 0);
    // With view_x = -3 and a view 10 wide, columns 0 to 6 are copied and the window's first three
    // bytes stay 0.
    const std::int64_t end_col = std::min<std::int64_t>(std::int64_t{frame.view_x} + frame.view_width, width);
    for (std::uint32_t v = 0; v < frame.view_height; ++v) {
        const std::int64_t row = std::int64_t{frame.view_y} + v;
        if (row < 0 || row >= height) continue;
        // Shifted by view_x so that the board column indexes the output as well as the grids: with
        // view_x = 5, column 5 lands in the first byte of the row.
        std::uint8_t* out = frame.cells.data() + std::size_t{v} * frame.view_width - frame.view_x;
        const std::size_t base = static_cast<std::size_t>(row * width);
        const std::uint8_t* owner = game.owner_grid().data() + base;
        const std::uint8_t* trail = game.trail_grid().data() + base;
        const std::uint8_t* highlight = game.highlight_grid().data() + base;
        // A trail hides the ground beneath; otherwise the ground, marked when it was won in the last capture.
        for (std::int64_t col = first_col; col < end_col; ++col) {
            const std::uint8_t shown =
                static_cast<std::uint8_t>(owner[col] | (highlight[col] != 0 ? CELL_HIGHLIGHT : 0));
            // Rider 2's trail gives 0x12, whoever owns the ground; highlighted ground of rider 3
            // gives 0x23.
            out[col] = trail[col] != 0 ? static_cast<std::uint8_t>(trail[col] | CELL_TRAIL) : shown;
        }
    }
}

}  // namespace

TerritoryFrame build_frame(const Game& game, std::uint32_t view_width, std::uint32_t view_height) {
    const auto& riders = game.riders();
    const Rider& player = riders[0];
    const double board_cells = static_cast<double>(game.cell_count());
    TerritoryFrame frame;
    frame.width = game.width();
    frame.height = game.height();
    frame.view_width = view_side(view_width);
    frame.view_height = view_side(view_height);
    const std::uint32_t player_cell = game.cell_at(player.x, player.y);
    // Both terms are made signed before subtracting, since the origin may be negative: on a board
    // 100 wide, cell 205 is column 5, and a view 20 wide starts at -5.
    frame.view_x = static_cast<std::int32_t>(player_cell % game.width()) -
                   static_cast<std::int32_t>(frame.view_width / 2);
    frame.view_y = static_cast<std::int32_t>(player_cell / game.width()) -
                   static_cast<std::int32_t>(frame.view_height / 2);
    fill_cells(game, frame);
    frame.x = player.x;
    frame.y = player.y;
    frame.heading = player.heading;
    frame.speed_mps = player.speed_mps;
    frame.power_watts = player.power_watts;
    frame.owned_cells = player.owned_cells;
    frame.owned_fraction = player.owned_cells / board_cells;
    frame.rank = 1;
    for (std::size_t k = 1; k < riders.size(); ++k) {
        const Rider& bot = riders[k];
        // Only a strictly larger bot pushes the player down, so ties favour the player: 50 cells
        // against 80, 50 and 20 ranks second.
        if (bot.owned_cells > player.owned_cells) frame.rank += 1;
        frame.riders.push_back(TerritoryRider{
            .id = static_cast<std::uint8_t>(k + 1),
            .name = BOT_NAMES[(k - 1) % BOT_NAMES.size()],
            .x = bot.x,
            .y = bot.y,
            .heading = bot.heading,
            .speed_mps = bot.speed_mps,
            .power_watts = bot.power_watts,
            .owned_fraction = bot.owned_cells / board_cells,
            .owned_cells = bot.owned_cells,
        });
    }
    frame.captures = game.captures;
    frame.last_capture_cells = game.last_capture_cells;
    frame.trail_cuts = game.trail_cuts;
    frame.revision = game.revision;
    return frame;
}

}  // namespace territory
