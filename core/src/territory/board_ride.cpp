/*
 * Moves a rider along its heading in short substeps and applies what happens when it enters a new
 * cell. The ride loop turns the rider back at the board's edges and calls enter_cell only when the
 * cell index changes, so a rider staying within one cell triggers nothing. Entering first cuts a
 * foreign trail, then either captures or lengthens the rider's own trail.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "territory/board.hpp"

namespace territory {

void Game::ride(std::size_t rider, double dt) {
    Rider& r = riders_[rider];
    double remaining = dt * r.speed_mps * CELLS_PER_METRE;
    const double max_x = width_ - WALL_MARGIN;
    const double max_y = height_ - WALL_MARGIN;
    while (remaining > 0.0) {
        const double step = std::min(remaining, MAX_SUBSTEP_CELLS);
        double nx = r.x + std::cos(r.heading) * step;
        double ny = r.y + std::sin(r.heading) * step;
        if (nx < 0.0 || nx > max_x) {
            // Mirrors the x direction and keeps y: a heading of pi/4 at the right edge becomes
            // 3pi/4.
            r.heading = std::numbers::pi - r.heading;
            nx = std::clamp(nx, 0.0, max_x);
        }
        if (ny < 0.0 || ny > max_y) {
            r.heading = -r.heading;
            ny = std::clamp(ny, 0.0, max_y);
        }
        r.heading = wrap_angle(r.heading);
        r.x = nx;
        r.y = ny;
        const std::uint32_t cell = cell_at(nx, ny);
        if (cell != r.cell) {
            r.cell = cell;
            enter_cell(rider, cell);
        }
        remaining -= step;
    }
}

void Game::enter_cell(std::size_t rider, std::uint32_t cell) {
    const std::uint8_t me = id_of(rider);
    const std::uint8_t crossed = trail_[cell];
    // Trail values are the rider index plus one, as 0 means no trail. The branches below read
    // trail_[cell] afresh, after the cut.
    if (crossed != 0 && crossed != me) cut(crossed - 1u);
    Rider& r = riders_[rider];
    if (owner_[cell] == me) {
        if (!r.trail.empty()) capture(rider);
    } else if (trail_[cell] == me) {
        // Closing a loop on one's own trail needs enough trail behind the crossing.
        const auto last = std::find(r.trail.rbegin(), r.trail.rend(), cell);
        // Turns the reverse iterator into an index: in a trail of 10 cells with the match at index
        // 3, last - rbegin is 6, so position is 3 and 7 cells count towards the loop.
        const std::size_t position = last == r.trail.rend() ? 0 : r.trail.size() - 1 - (last - r.trail.rbegin());
        if (r.trail.size() - position >= LOOP_CLOSING_CELLS) capture(rider);
    } else {
        trail_[cell] = me;
        r.trail.push_back(cell);
    }
}

}  // namespace territory
