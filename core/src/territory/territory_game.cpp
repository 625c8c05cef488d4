/*
 * Guards one board with a mutex and advances it in steps. A step derives the elapsed time, powers,
 * steers and moves the player, then does the same for the bots, and draws the frame before
 * releasing the lock, so the frame shows a finished step. Saving takes the same lock, while
 * loading holds it only to exchange boards.
 */
#include "territory/territory_game.hpp"

#include <algorithm>
#include <cmath>

#include "landscape/virtual_speed.hpp"
#include "territory/frame.hpp"
#include "territory/snapshot.hpp"

namespace territory {
namespace {

constexpr double BOT_POWER_SWING = 0.15;
constexpr double BOT_POWER_PACE = 0.4;  // rad/s

// The first step and a clock that runs backwards give 0, so nobody advances; a long pause counts
// as MAX_STEP_SECONDS at most.
double clamped_dt(const std::optional<double>& last_step, double now) {
    if (!last_step) return 0.0;
    const double dt = now - *last_step;
    return dt > 0.0 ? std::min(dt, MAX_STEP_SECONDS) : 0.0;  // a NaN gives 0 too
}

}  // namespace

std::shared_ptr<TerritoryGame> TerritoryGame::create(std::uint32_t width, std::uint32_t height) {
    return std::shared_ptr<TerritoryGame>(new TerritoryGame(Game::fresh(width, height)));
}

TerritoryFrame TerritoryGame::step(const TerritoryInput& input) {
    std::lock_guard lock(mutex_);
    Game& game = game_;
    const double dt = clamped_dt(game.last_step, input.now);
    // A time that is not finite would stop the clock of every later step.
    if (std::isfinite(input.now)) game.last_step = input.now;

    auto& riders = game.riders();
    Rider& player = riders[0];
    // The comparison also turns a NaN into 0.
    player.power_watts = input.power_watts > 0.0 ? input.power_watts : 0.0;
    player.speed_mps = landscape::virtual_speed_mps(player.power_watts);
    // Steering by hand overrides the autopilot. Dropping the waypoints leaves no old route for
    // when the autopilot takes over again.
    if (input.steer != 0 || !input.autopilot) {
        const double direction = input.steer > 0 ? 1.0 : input.steer < 0 ? -1.0 : 0.0;
        player.heading = wrap_angle(player.heading + direction * TURN_RATE * dt);
        player.waypoints.clear();
    } else {
        game.autosteer(0, dt);
    }
    game.ride(0, dt);
    // A player without ground but still drawing a trail is left alone.
    if (riders[0].owned_cells == 0 && riders[0].trail.empty()) game.plant(0, true);

    for (std::size_t k = 1; k < riders.size(); ++k) {
        Rider& bot = riders[k];
        // Measured from where the player stands after this step's move.
        if (std::hypot(bot.x - riders[0].x, bot.y - riders[0].y) > BOT_RESPAWN_DISTANCE) game.respawn_bot(k);
        const BotParams params = bot.bot.value_or(BotParams{});
        // A base of 200 W swings between 170 and 230 W about every 15.7 seconds, and the phase
        // shifts bots against each other.
        bot.power_watts =
            params.base_power_watts * (1.0 + BOT_POWER_SWING * std::sin(params.phase + BOT_POWER_PACE * input.now));
        bot.speed_mps = landscape::virtual_speed_mps(bot.power_watts);
        if (game.autosteer(k, dt)) game.ride(k, dt);
    }
    return build_frame(game, input.view_width, input.view_height);
}

std::vector<std::uint8_t> TerritoryGame::snapshot() const {
    std::lock_guard lock(mutex_);
    return write_snapshot(game_);
}

Result<Unit, TerritoryError> TerritoryGame::load(std::span<const std::uint8_t> snapshot) {
    auto restored = restore(snapshot);  // built outside the lock
    if (!restored) return Err{std::move(restored).error()};
    Game replaced = std::move(restored).value();
    {
        std::lock_guard lock(mutex_);
        // After the swap, `replaced` holds the old board.
        std::swap(game_, replaced);
    }
    return Unit{};  // the old board is freed outside the lock
}

}  // namespace territory
