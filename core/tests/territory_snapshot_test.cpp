/*
 * Checks the saved form of a board byte by byte, in both directions. A board is a 13-byte header
 * (four format letters, width, height, rider count), then 12 bytes for each rider, then the grid
 * as runs of an owner byte and a length in groups of seven bits. saved_board() assembles such
 * bytes, good or faulty, for load(), while grid_of(), owner_counts() and rider_of() take a
 * snapshot() apart without using the game's own reader. A failed load must leave the board as it
 * was; a successful one replaces it, whatever its size.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "territory/territory_game.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using territory::TerritoryGame;

// The order of the fields is the order in the saved record. saved_board() and rider_of() handle
// each field by itself, so the struct's memory layout plays no part.
struct StoredRider {
    float x, y, heading;
};

// Low byte first, whatever the machine's own order: 2000 is 0x7D0 and becomes D0 07 00 00.
void put_u32(Bytes& out, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// A saved board put together by hand: header, rider records, then the grid bytes exactly as given.
Bytes saved_board(std::uint32_t width, std::uint32_t height, const std::vector<StoredRider>& riders,
                  const Bytes& grid) {
    Bytes out = {'P', 'W', 'T', '1'};
    put_u32(out, width);
    put_u32(out, height);
    out.push_back(static_cast<std::uint8_t>(riders.size()));
    for (const auto& r : riders) {
        put_u32(out, std::bit_cast<std::uint32_t>(r.x));
        put_u32(out, std::bit_cast<std::uint32_t>(r.y));
        put_u32(out, std::bit_cast<std::uint32_t>(r.heading));
    }
    // The grid is not checked against the size, which lets the tests pass in runs that are cut
    // short or don't fit.
    out.insert(out.end(), grid.begin(), grid.end());
    return out;
}

// Six riders in the middle of a 20 x 15 board (300 cells).
const std::vector<StoredRider> six = {{5, 5, 0}, {12, 5, 1}, {12, 9, 2}, {5, 9, 3}, {8, 7, 4}, {15, 7, 5}};

Bytes grid_of(const Bytes& snapshot, std::size_t riders) {
    // The header's 13 bytes are 4 for the format, 4 for each side and 1 for the count. With six
    // riders the grid starts at 13 + 72 = 85.
    return Bytes(snapshot.begin() + 13 + 12 * static_cast<std::ptrdiff_t>(riders), snapshot.end());
}

// Cells per owner value, decoded from a snapshot's grid.
std::map<std::uint8_t, std::uint64_t> owner_counts(const Bytes& snapshot) {
    std::map<std::uint8_t, std::uint64_t> counts;
    std::size_t at = 13 + 12 * std::size_t{snapshot[12]};
    while (at < snapshot.size()) {
        const std::uint8_t owner = snapshot[at++];
        std::uint64_t length = 0;
        // Each byte carries seven bits, lowest group first, and a set top bit means that another
        // follows. AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
        for (int shift = 0;; shift += 7) {
            // at() throws where a run is cut short, so a broken snapshot fails the test instead of
            // being read past its end.
            const std::uint8_t byte = snapshot.at(at++);
            length |= std::uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80)) break;
        }
        // An owner usually has several runs, so the lengths are added up.
        counts[owner] += length;
    }
    return counts;
}

StoredRider rider_of(const Bytes& snapshot, std::size_t k) {
    auto f32 = [&](std::size_t at) {
        std::uint32_t bits = 0;
        // Goes from the highest byte down, since the lowest is stored first.
        for (int i = 3; i >= 0; --i) bits = bits << 8 | snapshot[at + i];
        return std::bit_cast<float>(bits);
    };
    const std::size_t at = 13 + 12 * k;
    return {f32(at), f32(at + 4), f32(at + 8)};
}

territory::TerritoryFrame look(TerritoryGame& game) {
    return game.step(territory::TerritoryInput{.view_width = 1000, .view_height = 1000});
}

}  // namespace

TEST(TerritorySnapshot, NewBoardStartsWithItsHeaderAndThePlayerRecord) {
    const Bytes bytes = TerritoryGame::create(2000, 2000)->snapshot();
    // 1000.0f has the bits 0x447A0000, stored as 00 00 7A 44; the count byte 06 is the player and
    // five bots.
    const Bytes header = {0x50, 0x57, 0x54, 0x31, 0xD0, 0x07, 0, 0, 0xD0, 0x07, 0, 0, 0x06,
                          0x00, 0x00, 0x7A, 0x44, 0x00, 0x00, 0x7A, 0x44, 0x00, 0x00, 0x00, 0x00};
    ASSERT_GT(bytes.size(), 13u + 72u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 25), header);  // the player at (1000, 1000), heading 0
    // The grid starts with the run of nobody's ground up to the first planted cell.
    EXPECT_EQ(bytes[85], 0x00);
}

TEST(TerritorySnapshot, RunLengthsAreLeb128) {
    struct Case {
        const char* name;
        Bytes grid;
    };
    const Case cases[] = {
        {"300 cells of the player", {0x01, 0xAC, 0x02}},
        {"127 then 173", {0x01, 0x7F, 0x00, 0xAD, 0x01}},
        {"128 then 172", {0x01, 0x80, 0x01, 0x03, 0xAC, 0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = TerritoryGame::create(9, 9);
        ASSERT_TRUE(game->load(saved_board(20, 15, six, c.grid)));
        // The bytes can only match if load() plants nothing. Each grid therefore gives the player
        // some ground, as a player without any gets its home square planted.
        EXPECT_EQ(grid_of(game->snapshot(), 6), c.grid);
    }
}

TEST(TerritorySnapshot, EveryFaultHasItsReasonAndLeavesTheBoard) {
    const Bytes full_grid = {0x01, 0xAC, 0x02};
    auto with_grid = [&](const Bytes& grid) { return saved_board(20, 15, six, grid); };
    auto truncated = [](Bytes bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    Bytes wrong_magic = with_grid(full_grid);
    wrong_magic[3] = '2';
    Bytes zero_riders = {'P', 'W', 'T', '1', 20, 0, 0, 0, 15, 0, 0, 0, 0};
    struct Case {
        Bytes bytes;
        std::string reason;
    };
    // The order of the checks shows in the reasons: a wrong format is reported before anything
    // else in the header, and a bad size before the riders are read. A length of six bytes is too
    // long even when its value is 0, while one of five bytes is read in full and then fails for
    // its number of cells. Too few cells count as an early end, because the reader still wants
    // another run.
    const Case cases[] = {
        {{}, "it ends early"},
        {{'P', 'W', 'T'}, "it ends early"},
        {wrong_magic, "unknown format"},
        {{'P', 'W', 'T', '1', 0, 0, 0, 0}, "it ends early"},
        {{'P', 'W', 'T', '1', 8, 0, 0, 0, 15, 0}, "it ends early"},  // both sides are read before either is tested
        {saved_board(8, 15, six, full_grid), "size out of range"},
        {saved_board(20, 4097, six, full_grid), "size out of range"},
        {saved_board(0xFFFFFFFF, 0xFFFFFFFF, six, full_grid), "size out of range"},
        {truncated(with_grid(full_grid), 12), "it ends early"},
        {zero_riders, "rider count out of range"},
        {saved_board(20, 15, std::vector<StoredRider>(16, {5, 5, 0}), full_grid), "rider count out of range"},
        {truncated(with_grid(full_grid), 13 + 12 * 6 - 1), "it ends early"},
        {with_grid({}), "it ends early"},
        {with_grid({0x01}), "it ends early"},
        {with_grid({0x01, 0xAC}), "it ends early"},
        {with_grid({0x01, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), "a run is too long"},
        {with_grid({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), "the grid doesn't fit"},  // 35 bits, too many cells
        {with_grid({0x07, 0xAC, 0x02}), "the grid doesn't fit"},                     // owner 7 of 6 riders
        {with_grid({0x07, 0x00, 0x01, 0xAC, 0x02}), "the grid doesn't fit"},         // even for no cells
        {with_grid({0x01, 0xAD, 0x02}), "the grid doesn't fit"},                     // 301 cells
        {with_grid({0x01, 0xAB, 0x02}), "it ends early"},                            // 299 cells
    };
    // Another size than the 20 x 15 of the inputs, and one game for all cases, so anything a
    // failed load left behind would show in the comparison.
    auto game = TerritoryGame::create(30, 30);
    const Bytes before = game->snapshot();
    for (const auto& c : cases) {
        const auto result = game->load(c.bytes);
        // Must stop the test here: the lines below read error(), which a successful result doesn't
        // have.
        ASSERT_FALSE(result) << c.reason;
        EXPECT_EQ(result.error().text(), "Not a Territory board: " + c.reason);
        EXPECT_EQ(result.error().kind, territory::TerritoryError::Kind::Invalid);
        EXPECT_EQ(game->snapshot(), before) << c.reason;
    }
}

TEST(TerritorySnapshot, LoadingTakesWhatFitsAndFillsTheRest) {
    {
        SCOPED_TRACE("one rider: five bots are added at random around the player");
        auto game = TerritoryGame::create(9, 9);
        // One run of nobody's ground: C0 B8 02 is 64 + 56 * 128 + 2 * 16384 = 40000, the whole 200
        // x 200 board.
        ASSERT_TRUE(game->load(saved_board(200, 200, {{100, 100, 0}}, {0x00, 0xC0, 0xB8, 0x02})));
        const Bytes saved = game->snapshot();
        ASSERT_EQ(saved[12], 6);
        const auto counts = owner_counts(saved);
        EXPECT_EQ(counts.at(1), 49u);  // no ground stored: its home square is planted
        for (std::uint8_t bot = 2; bot <= 6; ++bot) EXPECT_GT(counts.at(bot), 0u);
        for (std::size_t k = 1; k < 6; ++k) {
            const auto bot = rider_of(saved, k);
            // A little under the 40 cells kept on a new board, as the positions read back were
            // rounded to floats.
            EXPECT_GE(std::hypot(bot.x - 100.0, bot.y - 100.0), 39.9);
        }
    }
    {
        SCOPED_TRACE("fifteen riders: the first six are kept, the ground of the others is nobody's");
        std::vector<StoredRider> riders;
        for (int k = 0; k < 15; ++k) riders.push_back({5.0f + k, 5.0f, 0.0f});
        Bytes grid;
        // Fifteen runs of 20 cells fill the board's 300 exactly.
        for (std::uint8_t owner = 1; owner <= 15; ++owner) grid.insert(grid.end(), {owner, 20});
        auto game = TerritoryGame::create(9, 9);
        ASSERT_TRUE(game->load(saved_board(20, 15, riders, grid)));
        const Bytes saved = game->snapshot();
        ASSERT_EQ(saved[12], 6);
        EXPECT_EQ(rider_of(saved, 5).x, 10.0f);
        // The nine dropped riders' runs merge into one: 9 * 20 = 180, written B4 01.
        EXPECT_EQ(grid_of(saved, 6), (Bytes{1, 20, 2, 20, 3, 20, 4, 20, 5, 20, 6, 20, 0, 0xB4, 0x01}));
    }
    {
        SCOPED_TRACE("positions are clamped, non-finite values replaced; zero-length runs and extra bytes are fine");
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        std::vector<StoredRider> riders = six;
        riders[0] = {1.0f, 1e9f, nan};
        riders[1] = {inf, 7.0f, -inf};
        riders[2] = {8.0f, 7.0f, 7.0f};
        auto game = TerritoryGame::create(9, 9);
        // An empty run of owner 3, then all 300 cells for the player, then two bytes after the
        // full grid that are ignored. Neither extra comes back in the snapshot.
        ASSERT_TRUE(game->load(saved_board(20, 15, riders, {0x03, 0x00, 0x01, 0xAC, 0x02, 0xFF, 0xFF})));
        const Bytes saved = game->snapshot();
        const auto player = rider_of(saved, 0);
        EXPECT_EQ(player.x, 2.0f);
        EXPECT_EQ(player.y, 12.0f);
        EXPECT_EQ(player.heading, 0.0f);
        const auto bot = rider_of(saved, 1);
        // An infinite x ends at the lower limit 2, not at the upper one, so it is replaced and not
        // merely clamped.
        EXPECT_EQ(bot.x, 2.0f);
        EXPECT_EQ(bot.y, 2.0f);
        EXPECT_EQ(bot.heading, 0.0f);
        EXPECT_EQ(rider_of(saved, 2).heading, 7.0f);  // kept as stored; riding wraps it
        EXPECT_EQ(grid_of(saved, 6), (Bytes{0x01, 0xAC, 0x02}));
        const auto frame = look(*game);
        EXPECT_EQ(frame.owned_cells, 300u);
        // Loading doesn't count as a change of ground, and with the player owning cells nothing
        // had to be planted.
        EXPECT_EQ(frame.revision, 0u);
    }
}

TEST(TerritorySnapshot, SavedBoardsLoadBackTheSame) {
    auto played = TerritoryGame::create(300, 200);
    territory::TerritoryFrame original_frame;
    for (int i = 0; i < 2000; ++i) {
        original_frame = played->step(
            territory::TerritoryInput{.now = i / 30.0, .power_watts = 260.0, .autopilot = true});
    }
    // Without a capture the played board would have little more than its starting squares to save.
    ASSERT_GT(original_frame.captures, 0u);

    // The last board pairs the smallest side with the largest.
    const std::shared_ptr<TerritoryGame> sources[] = {played, TerritoryGame::create(2000, 2000),
                                                      TerritoryGame::create(9, 4096)};
    for (const auto& source : sources) {
        const Bytes first = source->snapshot();
        auto copy = TerritoryGame::create(9, 9);
        ASSERT_TRUE(copy->load(first));
        const Bytes second = copy->snapshot();
        // Only the ground is compared on the first trip, as load() may still clamp a rider that
        // was close to a wall. The second trip starts from settled values and must give the same
        // bytes.
        EXPECT_EQ(owner_counts(second), owner_counts(first));
        auto again = TerritoryGame::create(9, 9);
        ASSERT_TRUE(again->load(second));
        EXPECT_EQ(again->snapshot(), second);
    }

    // What is not saved starts afresh: no trails, no highlight, no counters.
    auto copy = TerritoryGame::create(9, 9);
    ASSERT_TRUE(copy->load(played->snapshot()));
    const auto frame = copy->step(territory::TerritoryInput{.view_width = 1000, .view_height = 1000});
    EXPECT_EQ(frame.owned_cells, original_frame.owned_cells);
    // Positions are saved as 32-bit floats, so the double can't be expected to come back exactly.
    EXPECT_FLOAT_EQ(frame.x, original_frame.x);
    EXPECT_EQ(frame.captures, 0u);
    EXPECT_EQ(frame.trail_cuts, 0u);
    EXPECT_EQ(frame.last_capture_cells, 0u);
    // The owner number fits in the low four bits; the upper four carry the marks, which must be
    // clear here. The cast prints the cell as a number, not as a character.
    for (const std::uint8_t cell : frame.cells) EXPECT_EQ(cell & 0xF0, 0) << int(cell);
}
