// Saved boards come back from the account server: loading must never crash or trust a length, and a board
// that loads must save and load back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "territory/territory_game.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto game = territory::TerritoryGame::create(9, 9);
    const auto before = game->snapshot();
    const auto loaded = game->load(std::span<const std::uint8_t>(data, size));
    if (!loaded) {
        if (game->snapshot() != before) std::abort();
        return 0;
    }
    const auto saved = game->snapshot();
    auto copy = territory::TerritoryGame::create(9, 9);
    if (!copy->load(saved) || copy->snapshot() != saved) std::abort();
    game->step(territory::TerritoryInput{.now = 0.0, .power_watts = 300.0, .view_width = 64, .view_height = 64});
    game->step(territory::TerritoryInput{.now = 0.25, .power_watts = 300.0, .autopilot = true, .view_width = 64,
                                         .view_height = 64});
    return 0;
}
