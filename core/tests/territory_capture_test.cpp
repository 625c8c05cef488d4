// The capture's enclosure against a plain breadth-first reference, on random boards.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "territory/board.hpp"
#include "territory/open_cells.hpp"

namespace {

using territory::Game;

// The owner grid after rider 0's capture, worked out directly: inside its bounds widened by one, every cell
// that is not its ground and cannot be reached from the region's edges through such cells becomes its own.
std::vector<std::uint8_t> expected_after_capture(const Game& game) {
    // A copy, so the game itself still holds the board from before the capture. Values are the
    // rider's index plus one, with 0 for nobody, so rider 0's ground is 1.
    std::vector<std::uint8_t> owner = game.owner_grid();
    const auto& bounds = *game.riders()[0].bounds;
    const int w = static_cast<int>(game.width());
    // The margin of one cell lets the fill run around the ground. At the board's edge there is no
    // room for it: ground in column 0 gives c0 = max(-1, 0) = 0, and a free cell in that column is
    // itself a starting point, so the board's edge never closes a pocket.
    const int c0 = std::max<int>(bounds.min_col - 1, 0), c1 = std::min<int>(bounds.max_col + 1, w - 1);
    const int r0 = std::max<int>(bounds.min_row - 1, 0);
    const int r1 = std::min<int>(bounds.max_row + 1, static_cast<int>(game.height()) - 1);
    std::vector<bool> reached(owner.size(), false);
    std::deque<std::pair<int, int>> queue;
    // Cells are marked when queued, not when taken out, so each enters the queue at most once.
    // Only the value 1 blocks: a bot's ground lets the fill through as nobody's does, and is won
    // if enclosed.
    auto visit = [&](int c, int r) {
        if (c < c0 || c > c1 || r < r0 || r > r1) return;
        const std::size_t i = static_cast<std::size_t>(r) * w + c;
        if (reached[i] || owner[i] == 1) return;
        reached[i] = true;
        queue.emplace_back(c, r);
    };
    for (int c = c0; c <= c1; ++c) {
        visit(c, r0);
        visit(c, r1);
    }
    for (int r = r0; r <= r1; ++r) {
        visit(c0, r);
        visit(c1, r);
    }
    while (!queue.empty()) {
        const auto [c, r] = queue.front();
        queue.pop_front();
        // Four neighbours only: ground cells that touch just at their corners still hold the fill
        // back.
        visit(c - 1, r);
        visit(c + 1, r);
        visit(c, r - 1);
        visit(c, r + 1);
    }
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * w + c;
            if (!reached[i]) owner[i] = 1;
        }
    }
    return owner;
}

}  // namespace

TEST(TerritoryCapture, EnclosureMatchesAPlainFloodFill) {
    // The fixed seed makes a failing round repeatable: the standard defines this generator's
    // sequence.
    std::mt19937 random(7);
    // 300 captures on one board also take the fill's stamp once around its range.
    for (int round = 0; round < 300; ++round) {
        const auto width = static_cast<std::uint32_t>(9 + random() % 70);
        const auto height = static_cast<std::uint32_t>(9 + random() % 40);
        Game game = Game::empty(width, height);
        game.add_rider(1.5, 1.5, 0.0, std::nullopt);
        game.add_rider(2.5, 2.5, 0.0, territory::BotParams{150.0, 1.7});
        const double density = 0.2 + 0.6 * (random() % 100) / 100.0;
        std::uint32_t own = 0, bot = 0;
        for (std::uint32_t cell = 0; cell < game.cell_count(); ++cell) {
            const double u = (random() % 1000) / 1000.0;
            if (u < density) {
                game.set_owner(cell, 0);
                ++own;
            } else if (u < density + 0.1) {
                game.set_owner(cell, 1);
                ++bot;
            }
        }
        // The reference dereferences rider 0's bounds unchecked, so a board without ground for it
        // must not get that far.
        if (own == 0) continue;
        const auto expected = expected_after_capture(game);
        std::uint32_t won = 0, bot_left = 0;
        // Counted before capture() changes the owners. Cells taken from the bot count as won too.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            won += expected[i] == 1 && game.owner(static_cast<std::uint32_t>(i)) != 1;
            bot_left += expected[i] == 2;
        }
        game.capture(0);
        ASSERT_EQ(game.owner_grid(), expected) << "round " << round;
        EXPECT_EQ(game.last_capture_cells, won);
        EXPECT_EQ(game.riders()[0].owned_cells, own + won);
        EXPECT_EQ(game.riders()[1].owned_cells, bot_left);
        EXPECT_EQ(game.captures, 1u);
    }
}

TEST(TerritoryCapture, RepeatedCapturesKeepStampsApart) {
    // A board where the same pocket is lost to a bot and won back hundreds of times: a stale stamp from an
    // earlier fill would make the pocket look outside.
    Game game = Game::empty(12, 12);
    game.add_rider(1.5, 1.5, 0.0, std::nullopt);
    game.add_rider(6.5, 6.5, 0.0, territory::BotParams{150.0, 1.7});
    // The border of a 7 x 7 square: 24 cells of ground around a 5 x 5 pocket, hence the 25 cells
    // won below.
    for (std::uint32_t r = 3; r <= 9; ++r) {
        for (std::uint32_t c = 3; c <= 9; ++c) {
            if (r == 3 || r == 9 || c == 3 || c == 9) game.set_owner(r * 12 + c, 0);
        }
    }
    game.capture(0);  // the ring's inside becomes the player's
    ASSERT_EQ(game.last_capture_cells, 25u);
    // All 600 captures run on one Game, more than twice the 256 values that a byte-sized stamp can
    // take.
    for (int round = 0; round < 600; ++round) {
        game.set_owner(6 * 12 + 6, 1);
        game.set_owner(6 * 12 + 7, 1);
        game.capture(0);
        ASSERT_EQ(game.last_capture_cells, 2u) << round;
        ASSERT_EQ(game.owner(6 * 12 + 6), 1u);
    }
}

TEST(TerritoryCapture, WordScansAgreeWithCellByCellScans) {
    std::mt19937 random(11);
    // 97 is odd and so a multiple of no word size: scans up to the end also meet leftover cells.
    std::vector<std::uint8_t> owner(97), stamps(97);
    for (int round = 0; round < 200; ++round) {
        for (auto& o : owner) o = static_cast<std::uint8_t>(random() % 4 == 0 ? 3 : random() % 3);
        for (auto& s : stamps) s = static_cast<std::uint8_t>(random() % 5 == 0 ? 9 : random() % 256);
        const territory::OpenCells cells{owner.data(), stamps.data(), 3, 9};
        for (std::size_t from = 0; from <= owner.size(); from += 1 + random() % 7) {
            for (std::size_t to = from; to <= owner.size(); to += 1 + random() % 11) {
                // The starting values are the answers for a range without a match, the empty range
                // included. With closed cells at 12 and 15 in the range 10 to 20, first_closed is
                // 12, first_open is 10 and end_closed is 16, one past the last.
                std::size_t first_closed = to, first_open = to, end_closed = from;
                for (std::size_t i = from; i < to; ++i) {
                    if (!cells.open(i) && first_closed == to) first_closed = i;
                    if (cells.open(i) && first_open == to) first_open = i;
                    if (!cells.open(i)) end_closed = i + 1;
                }
                ASSERT_EQ(cells.first_closed(from, to), first_closed);
                ASSERT_EQ(cells.first_open(from, to), first_open);
                ASSERT_EQ(cells.end_of_last_closed(from, to), end_closed);
            }
        }
    }
}
