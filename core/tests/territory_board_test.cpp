// The board's rules, driven directly: riders are moved by exact distances so that every cell entered is known.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "territory/board.hpp"
#include "territory/frame.hpp"

namespace {

using territory::Game;

constexpr double EAST = 0.0;
constexpr double SOUTH = std::numbers::pi / 2;
constexpr double WEST = std::numbers::pi;
constexpr double NORTH = 3 * std::numbers::pi / 2;
constexpr double NORTH_WEST = 5 * std::numbers::pi / 4;
constexpr double SOUTH_EAST = std::numbers::pi / 4;

// Rides `rider` for `cells` cell widths (diagonals: cell diagonals) in one direction.
void drive(Game& game, std::size_t rider, double heading, double cells) {
    const bool diagonal = std::fmod(heading, std::numbers::pi / 2) != 0.0;
    auto& r = game.riders()[rider];
    r.heading = heading;
    r.speed_mps = 2.0 * cells * (diagonal ? std::numbers::sqrt2 : 1.0);  // 0.5 cells per metre, over 1 s
    game.ride(rider, 1.0);
}

// A board with only the player, standing in the middle of cell (col, row).
Game board_with_player(std::uint32_t side, std::uint32_t col, std::uint32_t row) {
    Game game = Game::empty(side, side);
    game.add_rider(col + 0.5, row + 0.5, 0.0, std::nullopt);
    return game;
}

std::uint32_t cell(const Game& game, std::uint32_t col, std::uint32_t row) { return row * game.width() + col; }

}  // namespace

TEST(TerritoryBoard, SidesAreKeptWithinTheSavableRange) {
    const std::pair<std::uint32_t, std::uint32_t> cases[][2] = {
        {{0, 5}, {9, 9}},
        {{9, 4096}, {9, 4096}},
        {{4097, 0xFFFFFFFFu}, {4096, 4096}},
    };
    for (const auto& [asked, kept] : cases) {
        const Game game = Game::empty(asked.first, asked.second);
        EXPECT_EQ(game.width(), kept.first);
        EXPECT_EQ(game.height(), kept.second);
        EXPECT_EQ(game.cell_count(), std::size_t{kept.first} * kept.second);
    }
}

TEST(TerritoryBoard, WallsReflectTheHeading) {
    struct Case {
        double x, y, heading;
        double expect_x, expect_y, expect_heading;
    };
    const Case cases[] = {
        {0.3, 10.5, WEST, 0.0, 10.5, 0.0},                   // off the left edge: pi - heading, x stays at 0
        {19.8, 10.5, EAST, 20.0 - 1e-6, 10.5, WEST},         // off the right edge
        {10.5, 0.2, NORTH, 10.5, 0.0, SOUTH},                // off the top: -heading
        {10.5, 19.9, SOUTH, 10.5, 20.0 - 1e-6, NORTH},       // off the bottom
    };
    for (const auto& c : cases) {
        Game game = Game::empty(20, 20);
        game.add_rider(c.x, c.y, c.heading, std::nullopt);
        auto& player = game.riders()[0];
        player.speed_mps = 0.8;  // 0.4 cells in 1 s: one sub-step, over the wall
        game.ride(0, 1.0);
        EXPECT_NEAR(player.x, c.expect_x, 1e-9) << c.heading;
        EXPECT_NEAR(player.y, c.expect_y, 1e-9) << c.heading;
        EXPECT_NEAR(player.heading, c.expect_heading, 1e-9) << c.heading;
    }
}

TEST(TerritoryBoard, LeavingGroundAndComingBackCapturesTrailAndEnclosure) {
    Game game = board_with_player(20, 5, 5);
    game.plant(0, true);  // rows and columns 2...8
    ASSERT_EQ(game.riders()[0].owned_cells, 49u);

    drive(game, 0, EAST, 7);   // columns 9...12 of row 5 become trail
    drive(game, 0, SOUTH, 5);  // rows 6...10 of column 12
    drive(game, 0, WEST, 7);   // columns 11...5 of row 10
    drive(game, 0, NORTH, 1);  // row 9 of column 5
    EXPECT_EQ(game.riders()[0].trail.size(), 17u);
    EXPECT_EQ(game.trail(cell(game, 12, 8)), 1u);
    EXPECT_EQ(game.captures, 0u);

    drive(game, 0, NORTH, 1);  // back on the ground at row 8
    EXPECT_EQ(game.captures, 1u);
    EXPECT_EQ(game.last_capture_cells, 17u + 15u);  // the trail, and rows 6...9 x columns 9...11 plus row 9 x 6...8
    EXPECT_EQ(game.riders()[0].owned_cells, 49u + 32u);
    EXPECT_TRUE(game.riders()[0].trail.empty());
    EXPECT_EQ(game.owner(cell(game, 10, 7)), 1u);
    EXPECT_EQ(game.owner(cell(game, 13, 7)), 0u);  // outside the loop
    EXPECT_EQ(game.owner(cell(game, 4, 10)), 0u);
    EXPECT_EQ(game.trail(cell(game, 12, 8)), 0u);

    // The frame shows the cells just won as highlighted, the older ground plainly.
    const auto frame = territory::build_frame(game, 20, 20);
    ASSERT_EQ(frame.view_x, -5);
    auto at = [&](int col, int row) { return frame.cells[(row - frame.view_y) * 20 + (col - frame.view_x)]; };
    EXPECT_EQ(at(10, 7), 1 | territory::CELL_HIGHLIGHT);
    EXPECT_EQ(at(12, 5), 1 | territory::CELL_HIGHLIGHT);
    EXPECT_EQ(at(3, 3), 1);
    EXPECT_EQ(at(13, 7), 0);
    EXPECT_EQ(frame.captures, 1u);
    EXPECT_EQ(frame.last_capture_cells, 32u);
}

TEST(TerritoryBoard, ClosingALoopOnOwnTrailNeedsSevenCells) {
    // Without ground, the player's whole path is trail. The loop back into the first trail cell (10, 10) is 7
    // moves long on one path and 6 on the other.
    {
        Game game = board_with_player(30, 9, 10);
        drive(game, 0, EAST, 3);         // (10,10) (11,10) (12,10)
        drive(game, 0, SOUTH, 2);        // (12,11) (12,12)
        drive(game, 0, WEST, 1);         // (11,12)
        drive(game, 0, NORTH_WEST, 1);   // (10,11)
        ASSERT_EQ(game.riders()[0].trail.size(), 7u);
        drive(game, 0, NORTH, 1);  // (10,10): the 7th cell from the end
        EXPECT_EQ(game.captures, 1u);
        EXPECT_EQ(game.last_capture_cells, 8u);  // the 7 trail cells and the enclosed (11,11)
        EXPECT_EQ(game.owner(cell(game, 11, 11)), 1u);
        EXPECT_EQ(game.owner(cell(game, 10, 12)), 0u);
    }
    {
        Game game = board_with_player(30, 9, 10);
        drive(game, 0, EAST, 2);        // (10,10) (11,10)
        drive(game, 0, SOUTH_EAST, 1);  // (12,11)
        drive(game, 0, SOUTH, 1);       // (12,12)
        drive(game, 0, WEST, 1);        // (11,12)
        drive(game, 0, NORTH_WEST, 1);  // (10,11)
        drive(game, 0, NORTH, 1);       // (10,10): only the 6th cell from the end
        EXPECT_EQ(game.captures, 0u);
        EXPECT_EQ(game.riders()[0].trail.size(), 6u);
        EXPECT_EQ(game.riders()[0].owned_cells, 0u);
    }
}

TEST(TerritoryBoard, CrossingAnotherRidersTrailErasesIt) {
    Game game = board_with_player(30, 5, 5);
    game.plant(0, true);
    game.add_rider(14.5, 2.5, SOUTH, territory::BotParams{150.0, 1.7});
    drive(game, 0, EAST, 8);  // player trail: columns 9...13 of row 5
    ASSERT_EQ(game.riders()[0].trail.size(), 5u);

    drive(game, 1, WEST, 3);   // the bot's own trail: (13,2) (12,2) (11,2)
    drive(game, 1, SOUTH, 3);  // (11,3) (11,4) and then the player's trail at (11,5)
    EXPECT_EQ(game.trail_cuts, 1u);
    EXPECT_TRUE(game.riders()[0].trail.empty());
    EXPECT_EQ(game.trail(cell(game, 10, 5)), 0u);
    EXPECT_EQ(game.trail(cell(game, 11, 5)), 2u);  // the crossed cell joins the bot's trail
    EXPECT_EQ(game.riders()[1].trail.size(), 6u);

    // The bot's trail cut by someone else does not count as a cut of the player.
    drive(game, 0, NORTH, 3);  // column 13, rows 4, 3 and then the bot's trail at 2
    EXPECT_EQ(game.trail_cuts, 1u);
    EXPECT_TRUE(game.riders()[1].trail.empty());
}

TEST(TerritoryBoard, CaptureErasesTrailsItEncloses) {
    Game game = board_with_player(20, 5, 5);
    game.plant(0, true);
    game.add_rider(10.5, 8.5, EAST, territory::BotParams{150.0, 1.7});
    drive(game, 1, EAST, 1);  // the bot's trail at (11,8), inside the loop below
    ASSERT_EQ(game.trail(cell(game, 11, 8)), 2u);

    drive(game, 0, EAST, 7);
    drive(game, 0, SOUTH, 5);
    drive(game, 0, WEST, 7);
    drive(game, 0, NORTH, 2);
    EXPECT_EQ(game.captures, 1u);
    EXPECT_EQ(game.owner(cell(game, 11, 8)), 1u);
    EXPECT_EQ(game.trail(cell(game, 11, 8)), 0u);
    EXPECT_TRUE(game.riders()[1].trail.empty());
    EXPECT_EQ(game.trail_cuts, 0u);
}

TEST(TerritoryBoard, PlantingWithoutForceLeavesThePlayersGroundAlone) {
    Game game = board_with_player(30, 10, 10);
    game.plant(0, true);
    const auto revision = game.revision;
    game.add_rider(13.5, 10.5, 0.0, territory::BotParams{150.0, 1.7});
    game.plant(1, false);  // columns 10...16: 10...13 are the player's
    EXPECT_EQ(game.riders()[1].owned_cells, 3u * 7u);
    EXPECT_EQ(game.riders()[0].owned_cells, 49u);
    EXPECT_EQ(game.revision, revision + 1);
    game.plant(1, false);  // nothing changes hands: the revision stays
    EXPECT_EQ(game.revision, revision + 1);
}
