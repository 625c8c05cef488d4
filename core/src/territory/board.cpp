/*
 * Sets up a board and keeps its grids and rider records in step. Cells are numbered row by row,
 * and a grid value k stands for the rider at index k - 1, so the player has to be added first.
 * Here ground changes hands one cell at a time through set_owner or in bulk through
 * claim_unowned_run, and both update the rider's cell count and bounds along with the grid.
 */
#include "territory/board.hpp"

#include <algorithm>
#include <cmath>

#include "territory/random.hpp"

namespace territory {

double wrap_angle(double radians) {
    double wrapped = std::fmod(radians, TWO_PI);
    // fmod keeps the sign of its input, so -1 stays -1 here and becomes about 5.28.
    if (wrapped < 0.0) wrapped += TWO_PI;
    // A tiny negative angle plus 2*pi rounds to 2*pi itself.
    if (!(wrapped < TWO_PI)) wrapped = 0.0;
    return wrapped;
}

Game::Game(std::uint32_t width, std::uint32_t height)
    : width_(width),
      height_(height),
      owner_(std::size_t{width} * height, 0),
      trail_(std::size_t{width} * height, 0),
      highlight_(std::size_t{width} * height, 0),
      stamps_(std::size_t{width} * height, 0),
      random_(RANDOM_SEED) {}

Game Game::empty(std::uint32_t width, std::uint32_t height) {
    return Game(std::clamp(width, MIN_SIDE, MAX_SIDE), std::clamp(height, MIN_SIDE, MAX_SIDE));
}

Game Game::fresh(std::uint32_t width, std::uint32_t height) {
    Game game = empty(width, height);
    // The order matters: plant reads the player's position, and the bots are placed around the
    // player and must not take its home square.
    game.add_rider(game.width_ * 0.5, game.height_ * 0.5, 0.0, std::nullopt);
    game.plant(0, true);
    game.add_bots();
    return game;
}

std::uint32_t Game::cell_at(double x, double y) const {
    // Written so that a NaN lands on 0 too.
    const double col = x >= 0.0 ? std::min(std::floor(x), width_ - 1.0) : 0.0;
    // Positions on or past the far edge fall into the last row, so the result is a valid index for
    // any input.
    const double row = y >= 0.0 ? std::min(std::floor(y), height_ - 1.0) : 0.0;
    return static_cast<std::uint32_t>(row) * width_ + static_cast<std::uint32_t>(col);
}

double Game::unit_draw() { return unit_random(random_); }

void Game::add_rider(double x, double y, double heading, std::optional<BotParams> bot) {
    Rider rider;
    rider.bot = bot;
    rider.x = x;
    rider.y = y;
    rider.heading = heading;
    rider.home = {x, y};
    rider.cell = cell_at(x, y);
    riders_.push_back(std::move(rider));
}

bool Game::on_own_ground(std::size_t rider) const { return owner_[riders_[rider].cell] == id_of(rider); }

namespace {

void grow_bounds(Rider& rider, const Bounds& box) {
    if (!rider.bounds) {
        rider.bounds = box;
        return;
    }
    Bounds& b = *rider.bounds;
    b.min_col = std::min(b.min_col, box.min_col);
    b.min_row = std::min(b.min_row, box.min_row);
    b.max_col = std::max(b.max_col, box.max_col);
    b.max_row = std::max(b.max_row, box.max_row);
}

}  // namespace

void Game::set_owner(std::uint32_t cell, std::size_t rider) {
    const std::uint8_t me = id_of(rider);
    const std::uint8_t former = owner_[cell];
    // Leaving early keeps a cell the rider already owns from being counted twice.
    if (former == me) return;
    if (former != 0) riders_[former - 1].owned_cells -= 1;
    owner_[cell] = me;
    Rider& r = riders_[rider];
    r.owned_cells += 1;
    const std::uint32_t col = cell % width_;
    const std::uint32_t row = cell / width_;
    grow_bounds(r, Bounds{col, row, col, row});
}

// No former owner is looked up, so a cell that already belonged to someone would leave that
// rider's count too high.
void Game::claim_unowned_run(std::uint32_t first, std::uint32_t length, std::size_t rider) {
    if (length == 0) return;
    const std::uint32_t last = first + length - 1;
    std::fill_n(owner_.begin() + first, length, id_of(rider));
    Rider& r = riders_[rider];
    r.owned_cells += length;
    const std::uint32_t first_row = first / width_;
    const std::uint32_t last_row = last / width_;
    // A run that wraps onto a later row covers the last column of its first row and the first of its last.
    const std::uint32_t min_col = last_row > first_row ? 0 : first % width_;
    // With a width of 10, a run of 5 cells from cell 8 ends at cell 12: rows 0 to 1, and columns 0
    // to 9 instead of 8 to 2.
    const std::uint32_t max_col = last_row > first_row ? width_ - 1 : last % width_;
    grow_bounds(r, Bounds{min_col, first_row, max_col, last_row});
}

void Game::plant(std::size_t rider, bool force) {
    cut(rider);
    const std::uint8_t me = id_of(rider);
    const std::uint8_t player = id_of(0);
    const std::uint32_t centre = cell_at(riders_[rider].x, riders_[rider].y);
    // Signed, so that subtracting the reach near an edge goes below 0 and is clamped; from column
    // 1 the square spans columns 0 to 4.
    const std::int64_t col = centre % width_;
    const std::int64_t row = centre / width_;
    bool changed = false;
    for (std::int64_t r = std::max<std::int64_t>(row - HOME_SQUARE_REACH, 0);
         r <= std::min<std::int64_t>(row + HOME_SQUARE_REACH, height_ - 1); ++r) {
        for (std::int64_t c = std::max<std::int64_t>(col - HOME_SQUARE_REACH, 0);
             c <= std::min<std::int64_t>(col + HOME_SQUARE_REACH, width_ - 1); ++c) {
            const auto cell = static_cast<std::uint32_t>(r * width_ + c);
            const std::uint8_t current = owner_[cell];
            if (current == me || (!force && current == player)) continue;
            set_owner(cell, rider);
            changed = true;
        }
    }
    // set_owner leaves the revision alone, so a whole square counts as one change, and a square
    // that altered nothing counts as none.
    if (changed) revision += 1;
}

void Game::cut(std::size_t rider) {
    const std::uint8_t me = id_of(rider);
    std::vector<std::uint32_t> trail = std::move(riders_[rider].trail);
    riders_[rider].trail.clear();
    for (const std::uint32_t cell : trail) {
        // Only the rider's own mark is erased; a cell that now carries another rider's trail keeps
        // it.
        if (trail_[cell] == me) trail_[cell] = 0;
    }
    if (!trail.empty() && rider == 0) trail_cuts += 1;
}

}  // namespace territory
