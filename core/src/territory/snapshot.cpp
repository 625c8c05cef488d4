/*
 * Writes a board as a header, rider records and run-length coded ownership, and rebuilds a board
 * from such bytes. Reading goes from front to back, with the length checked before the fields that
 * depend on it. The runs are walked twice with the same function: first only to check them, then,
 * once the board and its riders exist, to hand out the ground. A refusal therefore comes before
 * any board is built.
 */
#include "territory/snapshot.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace territory {
namespace {

constexpr std::uint8_t MAGIC[4] = {'P', 'W', 'T', '1'};
// Four magic bytes, two 32-bit sides and one byte for the rider count: 4 + 8 + 1.
constexpr std::size_t HEADER_SIZE = 13;
// x, y and heading as 32-bit floats.
constexpr std::size_t RIDER_RECORD_SIZE = 12;
// The largest id that fits the low four bits of a frame's cell byte.
constexpr std::uint8_t MAX_STORED_RIDERS = 15;
constexpr int MAX_LENGTH_BYTES = 5;  // 35 bits

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Low byte first on any machine: 0x01020304 is written as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_f32(std::vector<std::uint8_t>& out, double value) {
    // Narrowing to float means a restored position can differ slightly from the one saved.
    put_u32(out, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
}

// Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02.
void put_length(std::vector<std::uint8_t>& out, std::uint64_t length) {
    while (length >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(length));
}

// The caller must have checked that four bytes exist from `at`.
std::uint32_t get_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

float get_f32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::bit_cast<float>(get_u32(bytes, at));
}

TerritoryError ends_early() { return TerritoryError::invalid("it ends early"); }

// Walks the runs of the owner grid, checking each against what the header proved, and hands every run to
// `take(first cell, length, value)`. Nothing read from the bytes is trusted before it is checked.
template <typename Take>
std::optional<TerritoryError> walk_runs(std::span<const std::uint8_t> bytes, std::size_t at, std::uint8_t riders,
                                        std::uint64_t total, Take&& take) {
    std::uint64_t filled = 0;
    // Stops once the grid is full, so bytes after the last run are ignored. A run takes at least
    // two bytes, so the loop ends even when lengths are 0.
    while (filled < total) {
        if (at >= bytes.size()) return ends_early();
        const std::uint8_t value = bytes[at++];
        std::uint64_t length = 0;
        for (int i = 0;; ++i) {
            if (at >= bytes.size()) return ends_early();
            const std::uint8_t byte = bytes[at++];
            length |= std::uint64_t{byte & 0x7Fu} << (7 * i);
            if ((byte & 0x80) == 0) break;
            // The fifth byte must be the last; the shift thus never exceeds 28.
            if (i + 1 == MAX_LENGTH_BYTES) return TerritoryError::invalid("a run is too long");
        }
        // Comparing with the room left avoids overflow, and filled < total keeps the subtraction
        // from wrapping.
        if (value > riders || length > total - filled) return TerritoryError::invalid("the grid doesn't fit");
        take(static_cast<std::uint32_t>(filled), static_cast<std::uint32_t>(length), value);
        filled += length;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> write_snapshot(const Game& game) {
    const auto& riders = game.riders();
    const auto& grid = game.owner_grid();
    std::vector<std::uint8_t> out;
    out.reserve(HEADER_SIZE + RIDER_RECORD_SIZE * riders.size() + 64);
    for (const std::uint8_t byte : MAGIC) out.push_back(byte);
    put_u32(out, game.width());
    put_u32(out, game.height());
    out.push_back(static_cast<std::uint8_t>(riders.size()));
    for (const Rider& rider : riders) {
        put_f32(out, rider.x);
        put_f32(out, rider.y);
        put_f32(out, rider.heading);
    }
    // The grid is treated as one sequence, so a run may continue across row ends: 0 0 0 2 2
    // becomes value 0, length 3, value 2, length 2.
    for (auto run = grid.begin(); run != grid.end();) {
        const auto end = std::find_if(run, grid.end(), [value = *run](std::uint8_t v) { return v != value; });
        out.push_back(*run);
        put_length(out, static_cast<std::uint64_t>(end - run));
        run = end;
    }
    return out;
}

Result<Game, TerritoryError> restore(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) return Err{ends_early()};
    if (!std::equal(std::begin(MAGIC), std::end(MAGIC), bytes.begin())) {
        return Err{TerritoryError::invalid("unknown format")};
    }
    if (bytes.size() < 12) return Err{ends_early()};
    const std::uint32_t width = get_u32(bytes, 4);
    const std::uint32_t height = get_u32(bytes, 8);
    // Bounding the sides here also bounds the total that the runs are checked against and the
    // board allocated later.
    if (width < MIN_SIDE || width > MAX_SIDE || height < MIN_SIDE || height > MAX_SIDE) {
        return Err{TerritoryError::invalid("size out of range")};
    }
    // Twelve bytes satisfy the previous length check, but the rider count is the thirteenth.
    if (bytes.size() < HEADER_SIZE) return Err{ends_early()};
    const std::uint8_t stored_riders = bytes[12];
    if (stored_riders == 0 || stored_riders > MAX_STORED_RIDERS) {
        return Err{TerritoryError::invalid("rider count out of range")};
    }
    // Counts all stored riders, even those not kept below, because the runs start after the last
    // record.
    const std::size_t grid_start = HEADER_SIZE + RIDER_RECORD_SIZE * stored_riders;
    if (bytes.size() < grid_start) return Err{ends_early()};
    const std::uint64_t total = std::uint64_t{width} * height;
    // Every run is checked before the board is allocated.
    if (auto fault = walk_runs(bytes, grid_start, stored_riders, total, [](auto, auto, auto) {})) {
        return Err{std::move(*fault)};
    }

    Game game = Game::empty(width, height);
    const std::size_t kept = std::min<std::size_t>(stored_riders, RIDER_COUNT);
    for (std::size_t k = 0; k < kept; ++k) {
        const std::size_t at = HEADER_SIZE + RIDER_RECORD_SIZE * k;
        double x = get_f32(bytes, at);
        double y = get_f32(bytes, at + 4);
        const double heading = get_f32(bytes, at + 8);
        // Must precede the clamp, which would let a NaN through. One bad coordinate resets both,
        // so the rider ends up at (2, 2).
        if (!std::isfinite(x) || !std::isfinite(y)) x = y = 0.0;
        // On a side of 9 cells the allowed range is 2 to 6.
        x = std::clamp(x, 2.0, width - 3.0);
        y = std::clamp(y, 2.0, height - 3.0);
        std::optional<BotParams> bot;
        // Rider 0 is the player and gets no bot parameters, hence k - 1 for the first bot's base
        // power.
        if (k > 0) bot = BotParams{BOT_BASE_POWERS[k - 1], static_cast<double>(k) * BOT_PHASE_STEP};
        game.add_rider(x, y, std::isfinite(heading) ? heading : 0.0, bot);
    }
    // The result is ignored because the same bytes and limits already passed above.
    walk_runs(bytes, grid_start, stored_riders, total,
              [&](std::uint32_t first, std::uint32_t length, std::uint8_t value) {
                  // Ground of stored riders that were not kept is left to nobody.
                  if (value >= 1 && value <= kept) game.claim_unowned_run(first, length, value - 1u);
              });
    game.add_bots();
    if (game.riders()[0].owned_cells == 0) game.plant(0, true);
    // Set last, so a restored board starts at 0 whatever the calls above did to the counter.
    game.revision = 0;
    return game;
}

}  // namespace territory
