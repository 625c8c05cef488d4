#pragma once
// The territory game: a board captured by riding, driven by the athlete's power, steered by keys, controllers
// or the autopilot, with five bots playing the same game. Deterministic for a given board size: the only
// chance is a generator with a fixed seed, and time enters only through `now`.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "territory/board.hpp"
#include "territory/territory_types.hpp"
#include "util/result.hpp"

namespace territory {

class TerritoryGame {
public:
    // A new board; each side is kept within 9...4096 cells, the sides a saved board can describe.
    static std::shared_ptr<TerritoryGame> create(std::uint32_t width, std::uint32_t height);

    TerritoryGame(const TerritoryGame&) = delete;
    TerritoryGame& operator=(const TerritoryGame&) = delete;

    // Advances every rider to `input.now` and returns the board around the player.
    TerritoryFrame step(const TerritoryInput& input);

    // The board as bytes to keep ("PWT1").
    std::vector<std::uint8_t> snapshot() const;
    // Replaces the board with a saved one; the board is unchanged when the bytes are not one.
    Result<Unit, TerritoryError> load(std::span<const std::uint8_t> snapshot);

private:
    explicit TerritoryGame(Game game) : game_(std::move(game)) {}

    mutable std::mutex mutex_;
    Game game_;
};

}  // namespace territory
