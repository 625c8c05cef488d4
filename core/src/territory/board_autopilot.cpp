/*
 * Steers riders that move on their own and places the bots. Each step, autosteer drops the
 * waypoints already reached, plans a new loop or a way home when none are left, and turns the
 * heading toward the top of the stack. It only sets the heading; moving is left to the caller,
 * which is told by the return value whether to ride. A bot whose ground is gone replants where it
 * stands or is respawned near the player.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "territory/board.hpp"

namespace territory {
namespace {

constexpr double LOOP_OUT_MIN = 15.0;
constexpr double LOOP_OUT_SPREAD = 30.0;
constexpr double LOOP_SIDE_MIN = 10.0;
constexpr double LOOP_SIDE_SPREAD = 25.0;
constexpr double SPAWN_DISTANCE_MIN = 40.0;
constexpr double SPAWN_DISTANCE_SPREAD = 100.0;
constexpr int SPAWN_LANDINGS_ON_PLAYER = 20;
constexpr double EDGE_KEEP_OFF = 2.0;  // planned points stay within [2, side - 3]

double distance(double x, double y, Point to) { return std::hypot(to.x - x, to.y - y); }

}  // namespace

// clamp needs its lower limit not to exceed the upper one. The smallest side, 9, still leaves the
// range 2 to 6.
Point Game::clamped_inside(double x, double y) const {
    return {std::clamp(x, EDGE_KEEP_OFF, width_ - 1.0 - EDGE_KEEP_OFF),
            std::clamp(y, EDGE_KEEP_OFF, height_ - 1.0 - EDGE_KEEP_OFF)};
}

void Game::steer_toward(Rider& rider, Point target, double dt) {
    const double wanted = std::atan2(target.y - rider.y, target.x - rider.x);
    // Shifting by pi before and after the wrap gives the shorter turn, within [-pi, pi). From
    // heading 350 degrees to a wanted 10, the raw -340 becomes +20.
    const double difference = wrap_angle(wanted - rider.heading + std::numbers::pi) - std::numbers::pi;
    const double limit = dt * TURN_RATE;
    rider.heading = wrap_angle(rider.heading + std::clamp(difference, -limit, limit));
}

bool Game::autosteer(std::size_t rider, double dt) {
    Rider& r = riders_[rider];
    const bool home_ground = on_own_ground(rider);
    // Home follows the rider while it is on its own ground, so it ends up as the last point there
    // before leaving.
    if (home_ground) r.home = {r.x, r.y};
    while (!r.waypoints.empty() && distance(r.x, r.y, r.waypoints.back()) < REACHED_DISTANCE) r.waypoints.pop_back();

    if (r.waypoints.empty()) {
        if (distance(r.x, r.y, r.home) >= REACHED_DISTANCE) {
            r.waypoints.push_back(r.home);
        } else if (!home_ground && r.bot) {
            // Back where its ground was, but the ground is gone: start again from here.
            plant(rider, false);
            // Planting spares the player's ground, so it can yield nothing when the player holds
            // the whole square; the bot then has to start elsewhere.
            if (riders_[rider].owned_cells == 0) respawn_bot(rider);
            return false;
        } else {
            const Point p{r.x, r.y};
            const double out = LOOP_OUT_MIN + LOOP_OUT_SPREAD * unit_draw();
            const double side = LOOP_SIDE_MIN + LOOP_SIDE_SPREAD * unit_draw();
            const double angle = TWO_PI * unit_draw();
            const double turn = unit_draw() < 0.5 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
            const Point p1 = clamped_inside(p.x + out * std::cos(angle), p.y + out * std::sin(angle));
            const Point p2 =
                clamped_inside(p1.x + side * std::cos(angle + turn), p1.y + side * std::sin(angle + turn));
            // The last entry is the first target, so the rider visits p1, then p2, then returns to
            // p, closing the loop on its own ground.
            r.waypoints = {p, p2, p1};
        }
    }
    steer_toward(r, r.waypoints.back(), dt);
    return true;
}

void Game::respawn_bot(std::size_t bot) {
    const Rider& player = riders_[0];
    const std::uint8_t player_id = id_of(0);
    Point spot;
    for (int landing = 1;; ++landing) {
        const double angle = TWO_PI * unit_draw();
        const double reach = SPAWN_DISTANCE_MIN + SPAWN_DISTANCE_SPREAD * unit_draw();
        spot = clamped_inside(player.x + std::cos(angle) * reach, player.y + std::sin(angle) * reach);
        // The landing limit guarantees an end even if the player owns everything in reach; the
        // 20th spot is accepted wherever it lies.
        if (owner_[cell_at(spot.x, spot.y)] != player_id || landing >= SPAWN_LANDINGS_ON_PLAYER) break;
    }
    Rider& r = riders_[bot];
    r.heading = TWO_PI * unit_draw();
    r.x = spot.x;
    r.y = spot.y;
    r.waypoints.clear();
    r.home = spot;
    // The stored cell must follow the move, because on_own_ground reads it rather than the
    // position.
    r.cell = cell_at(spot.x, spot.y);
    plant(bot, false);
}

void Game::add_bots() {
    if (riders_.empty()) return;  // bots are placed around the player
    while (riders_.size() < RIDER_COUNT) {
        const std::size_t index = riders_.size();
        // The player's position is only a placeholder until respawn_bot moves the bot. Index 0 is
        // the player, so bot 1 takes the first base power, 150 W, and a phase of 1.7.
        add_rider(riders_[0].x, riders_[0].y, 0.0,
                  BotParams{BOT_BASE_POWERS[index - 1], static_cast<double>(index) * BOT_PHASE_STEP});
        respawn_bot(index);
    }
}

}  // namespace territory
