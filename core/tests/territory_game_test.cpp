/*
 * Plays whole games through step() and checks the frames it returns, from a new board's layout to
 * long runs on autopilot. The game measures elapsed time as the difference between the `now` of
 * successive steps, so the first step only sets the clock and the order of the calls matters.
 * Inputs out of range are expected to be clamped, not refused. Equal boards given equal inputs
 * must stay equal, which is checked on the frames and on the saved bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <bit>
#include <numbers>
#include <string>

#include "landscape/virtual_speed.hpp"
#include "territory/territory_game.hpp"

namespace {

using territory::TerritoryGame;
using territory::TerritoryInput;

// Steering and autopilot keep their defaults, so tests that need them set them on the result. The
// default view of 7 matches the side of a home square.
TerritoryInput at(double now, double power = 0.0, std::uint32_t view = 7) {
    return TerritoryInput{.now = now, .power_watts = power, .view_width = view, .view_height = view};
}

}  // namespace

TEST(TerritoryGame, NewBoardHasThePlayerOnItsHomeSquareAndFiveBotsAround) {
    auto game = TerritoryGame::create(2000, 2000);
    const auto frame = game->step(at(0.0));
    EXPECT_EQ(frame.width, 2000u);
    EXPECT_EQ(frame.height, 2000u);
    EXPECT_EQ(frame.x, 1000.0);
    EXPECT_EQ(frame.y, 1000.0);
    EXPECT_EQ(frame.heading, 0.0);
    EXPECT_EQ(frame.owned_cells, 49u);
    EXPECT_DOUBLE_EQ(frame.owned_fraction, 49.0 / 4e6);
    // The 7 x 7 window around (1000, 1000) is rows and columns 997...1003, all the player's.
    EXPECT_EQ(frame.view_x, 997);
    EXPECT_EQ(frame.view_y, 997);
    EXPECT_EQ(frame.cells, std::vector<std::uint8_t>(49, 1));
    EXPECT_EQ(frame.revision, 6u);  // the player's square and each bot's
    EXPECT_EQ(frame.captures, 0u);
    EXPECT_EQ(frame.trail_cuts, 0u);

    ASSERT_EQ(frame.riders.size(), 5u);
    const char* names[] = {"Ada", "Bram", "Cleo", "Dex", "Esme"};
    for (std::size_t k = 0; k < 5; ++k) {
        const auto& bot = frame.riders[k];
        // The player is owner 1, so the five bots have ids 2 to 6.
        EXPECT_EQ(bot.id, k + 2);
        EXPECT_EQ(bot.name, names[k]);
        const double distance = std::hypot(bot.x - 1000.0, bot.y - 1000.0);
        EXPECT_GE(distance, 40.0);
        EXPECT_LE(distance, 140.0);
        EXPECT_GT(bot.owned_cells, 0u);
        // Nothing checked here keeps two bots apart, so their squares may overlap and one may hold
        // fewer than 49 cells.
        EXPECT_LE(bot.owned_cells, 49u);
    }
    EXPECT_LE(frame.rank, 6u);

    // Every new board of the same size is the same board.
    EXPECT_EQ(TerritoryGame::create(2000, 2000)->snapshot(), game->snapshot());
}

TEST(TerritoryGame, TimeStepIsClampedAndPowerDrivesTheSpeed) {
    auto game = TerritoryGame::create(2000, 2000);
    // Half a cell per metre: 200 W gives about 9.27 m/s, or 4.637 cells per second.
    const double cells_per_second = landscape::virtual_speed_mps(200.0) * 0.5;
    EXPECT_NEAR(cells_per_second, 4.637, 0.001);

    auto frame = game->step(at(10.0, 200.0));  // the first step has no time to cover
    EXPECT_EQ(frame.x, 1000.0);
    EXPECT_DOUBLE_EQ(frame.speed_mps, landscape::virtual_speed_mps(200.0));
    EXPECT_EQ(frame.power_watts, 200.0);

    frame = game->step(at(11.0, 200.0));  // 1 s later moves as 0.25 s
    EXPECT_NEAR(frame.x, 1000.0 + 0.25 * cells_per_second, 1e-9);
    const double before = frame.x;
    // The rider stays, but the clock must follow back to 10.5. Only then do the four steps below
    // cover 0.25 s each, 1 s in all; with the clock left at 11.0 they would cover just 0.5 s.
    frame = game->step(at(10.5, 200.0));  // back in time: no move
    EXPECT_EQ(frame.x, before);
    for (double now : {10.75, 11.0, 11.25, 11.5}) frame = game->step(at(now, 200.0));
    EXPECT_NEAR(frame.x, before + cells_per_second, 1e-9);

    struct Power {
        double asked;
        double used;
    };
    // Negative and NaN power both count as 0 W. The expected value is kept apart from the asked
    // one because NaN never compares equal, not even to itself.
    for (const auto& p : {Power{-50.0, 0.0}, Power{std::nan(""), 0.0}, Power{0.0, 0.0}}) {
        frame = game->step(at(12.0, p.asked));
        EXPECT_EQ(frame.power_watts, p.used);
        EXPECT_EQ(frame.speed_mps, 0.0);
    }
}

TEST(TerritoryGame, KeysTurnTheRiderAtAThirdOfACirclePerSecond) {
    auto game = TerritoryGame::create(200, 200);
    // Sets the clock to 0, so that the next step at 0.25 has a quarter of a second to turn in.
    game->step(at(0.0));
    auto input = at(0.25);
    input.steer = 1;
    // A quarter of a second at 120 degrees per second is 30 degrees, or pi / 6.
    EXPECT_NEAR(game->step(input).heading, 2 * std::numbers::pi / 3 * 0.25, 1e-12);
    input.now = 0.5;
    input.steer = -1;
    input.autopilot = true;  // the keys take over from the autopilot
    EXPECT_NEAR(game->step(input).heading, 0.0, 1e-12);
    input.now = 0.75;
    input.steer = -1;
    // Turning 30 degrees below 0 wraps to 330, so the heading stays within one circle.
    EXPECT_NEAR(game->step(input).heading, 2 * std::numbers::pi - 2 * std::numbers::pi / 3 * 0.25, 1e-12);
}

TEST(TerritoryGame, ViewSizeIsClamped) {
    auto game = TerritoryGame::create(50, 40);
    struct Case {
        std::uint32_t asked_w, asked_h, w, h;
    };
    // Each side is clamped by itself to 1...1000: 5000 x 3 becomes 1000 x 3.
    for (const auto& c : {Case{0, 0, 1, 1}, Case{5000, 3, 1000, 3}, Case{1000, 1001, 1000, 1000}}) {
        auto input = at(0.0);
        input.view_width = c.asked_w;
        input.view_height = c.asked_h;
        const auto frame = game->step(input);
        EXPECT_EQ(frame.view_width, c.w);
        EXPECT_EQ(frame.view_height, c.h);
        EXPECT_EQ(frame.cells.size(), std::size_t{c.w} * c.h);
        // The window is centred on the player's cell (25, 20) with the half rounded down: a height
        // of 3 starts at row 19, a width of 1000 at column -475. It may reach past the board.
        EXPECT_EQ(frame.view_x, 25 - static_cast<int>(c.w / 2));
        EXPECT_EQ(frame.view_y, 20 - static_cast<int>(c.h / 2));
    }
    // Cells off the board are 0; the board's own are where they belong.
    auto input = at(0.0, 0.0, 60);
    const auto frame = game->step(input);
    EXPECT_EQ(frame.view_x, -5);
    EXPECT_EQ(frame.view_y, -10);
    // Takes board coordinates, which may be negative, and subtracts the window's corner to index
    // the frame.
    auto cell = [&](int col, int row) { return frame.cells[(row - frame.view_y) * 60 + (col - frame.view_x)]; };
    EXPECT_EQ(cell(-1, 20), 0);
    EXPECT_EQ(cell(25, 45), 0);
    EXPECT_EQ(cell(25, 20), 1);
    EXPECT_EQ(cell(22, 17), 1);
    EXPECT_EQ(cell(21, 17), 0);
}

TEST(TerritoryGame, SameInputsPlayOutTheSameGame) {
    auto one = TerritoryGame::create(400, 300);
    auto two = TerritoryGame::create(400, 300);
    territory::TerritoryFrame last;
    // 100 s of play in steps of 1/30 s, well under the 0.25 s limit, so no time is cut off.
    for (int i = 0; i < 3000; ++i) {
        auto input = at(i / 30.0, 250.0, 40);
        input.autopilot = true;
        last = one->step(input);
        const auto other = two->step(input);
        ASSERT_EQ(last.cells, other.cells);
        ASSERT_EQ(last.x, other.x);
    }
    // The frames show only a 40 x 40 window; the snapshots compare the whole board and every
    // rider.
    EXPECT_EQ(one->snapshot(), two->snapshot());
    // On autopilot the player rides loops out of its ground and captures; the bots do the same.
    EXPECT_GT(last.captures, 0u);
    EXPECT_GT(last.owned_cells, 49u);
    EXPECT_GT(last.revision, 6u);
    const double base_powers[] = {150.0, 175.0, 195.0, 215.0, 240.0};
    for (std::size_t k = 0; k < 5; ++k) {
        const auto& bot = last.riders[k];
        // A bot's power may stray 15 % from its base: for the first one, 127.5 to 172.5 W.
        EXPECT_GE(bot.power_watts, base_powers[k] * 0.85);
        EXPECT_LE(bot.power_watts, base_powers[k] * 1.15);
        EXPECT_DOUBLE_EQ(bot.speed_mps, landscape::virtual_speed_mps(bot.power_watts));
    }
}

TEST(TerritoryGame, BotsFarFromThePlayerComeBackNearIt) {
    // Player at the left edge, the bots far off at the right edge.
    std::vector<std::uint8_t> bytes = {'P', 'W', 'T', '1', 0xE8, 0x03, 0, 0, 9, 0, 0, 0, 6};
    // The saved format holds floats as their 32 bits, low byte first.
    auto put_float = [&](float f) {
        const auto bits = std::bit_cast<std::uint32_t>(f);
        for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<std::uint8_t>(bits >> s));
    };
    // Rider 0 is the player at (5, 4); the bots start 985 columns away on a board 1000 wide and 9
    // high.
    for (int k = 0; k < 6; ++k) {
        put_float(k == 0 ? 5.0f : 990.0f);
        put_float(4.0f);
        put_float(0.0f);
    }
    for (std::uint8_t b : {0x00, 0xA8, 0x46}) bytes.push_back(b);  // 9000 cells of nobody
    auto game = TerritoryGame::create(9, 9);
    ASSERT_TRUE(game->load(bytes));
    const auto frame = game->step(at(0.0));
    for (const auto& bot : frame.riders) {
        const double distance = std::hypot(bot.x - 5.0, bot.y - 4.0);
        // One cell of slack on the 140 that bounds a new board's bots.
        EXPECT_LE(distance, 141.0) << bot.name;
        EXPECT_GT(bot.owned_cells, 0u);
    }
}
