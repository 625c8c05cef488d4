// One step of the territory game on the panel's 2000 x 2000 board. The panel steps 30 times a second, so a
// step has to cost a small fraction of 33 ms, the worst one included: a late capture over most of the board.
#include <benchmark/benchmark.h>

#include <bit>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "territory/territory_game.hpp"

namespace {

constexpr std::uint32_t SIDE = 2000;
constexpr std::uint32_t VIEW_WIDTH = 400;
constexpr std::uint32_t VIEW_HEIGHT = 300;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void put_f32(std::vector<std::uint8_t>& out, float v) { put_u32(out, std::bit_cast<std::uint32_t>(v)); }

void put_run(std::vector<std::uint8_t>& out, std::uint8_t owner, std::uint64_t length) {
    out.push_back(owner);
    while (length >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(length));
}

// The player owns a square ring 4 cells wide around the board's middle, `half` cells out, except for a gap of
// columns 1000...1003 in its top side, and two 4 x 4 squares in opposite corners of the board, so that the
// capture's region is the whole board. It stands just left of the gap, facing it: riding 5 cells closes the
// ring. With `half` 998 the ring runs 2 cells in from the edges and the capture encloses about 3.95 million
// cells; with a small ring, the fill from outside covers most of the board instead.
std::vector<std::uint8_t> ring_board(std::uint32_t half) {
    const std::uint32_t low = SIDE / 2 - half;
    const std::uint32_t high = SIDE / 2 + half - 1;
    const float player_y = static_cast<float>(low) + 1.5f;
    std::vector<std::uint8_t> out = {'P', 'W', 'T', '1'};
    put_u32(out, SIDE);
    put_u32(out, SIDE);
    out.push_back(6);
    put_f32(out, 999.5f);  // the player
    put_f32(out, player_y);
    put_f32(out, 0.0f);
    for (int k = 1; k < 6; ++k) {  // the bots, near enough not to be moved
        put_f32(out, 900.0f + 40.0f * k);
        put_f32(out, player_y + 150.0f);
        put_f32(out, 1.0f);
    }
    auto owned = [&](std::uint32_t col, std::uint32_t row) {
        const bool corner = (col >= 2 && col <= 5 && row >= 2 && row <= 5) ||
                            (col >= SIDE - 6 && col <= SIDE - 3 && row >= SIDE - 6 && row <= SIDE - 3);
        if (corner) return true;
        if (col < low || col > high || row < low || row > high) return false;
        const std::uint32_t inset = std::min(std::min(col - low, row - low), std::min(high - col, high - row));
        const bool gap = row <= low + 3 && col >= 1000 && col <= 1003;
        return inset <= 3 && !gap;
    };
    std::uint8_t current = 0;
    std::uint64_t length = 0;
    for (std::uint32_t row = 0; row < SIDE; ++row) {
        for (std::uint32_t col = 0; col < SIDE; ++col) {
            const std::uint8_t owner = owned(col, row) ? 1 : 0;
            if (owner != current && length > 0) {
                put_run(out, current, length);
                length = 0;
            }
            current = owner;
            ++length;
        }
    }
    put_run(out, current, length);
    return out;
}

territory::TerritoryInput input(double now, double power, bool autopilot) {
    return {.now = now, .power_watts = power, .autopilot = autopilot, .view_width = VIEW_WIDTH,
            .view_height = VIEW_HEIGHT};
}

// Argument: the ring's half size.
void BM_StepWithLateCapture(benchmark::State& state) {
    const auto saved = ring_board(static_cast<std::uint32_t>(state.range(0)));
    auto game = territory::TerritoryGame::create(SIDE, SIDE);
    std::uint32_t won = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!game->load(saved)) state.SkipWithError("the ring board does not load");
        game->step(input(0.0, 20000.0, false));
        state.ResumeTiming();
        const auto frame = game->step(input(0.25, 20000.0, false));  // 5 cells: through the gap
        benchmark::DoNotOptimize(frame.cells.data());
        won = frame.last_capture_cells;
    }
    state.counters["cells_won"] = won;
}
BENCHMARK(BM_StepWithLateCapture)->Arg(998)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_StepRiding(benchmark::State& state) {
    auto game = territory::TerritoryGame::create(SIDE, SIDE);
    double now = 0.0;
    for (auto _ : state) {
        const auto frame = game->step(input(now, 250.0, true));
        benchmark::DoNotOptimize(frame.cells.data());
        now += 1.0 / 30.0;
    }
}
BENCHMARK(BM_StepRiding)->Unit(benchmark::kMicrosecond);

}  // namespace
