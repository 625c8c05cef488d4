#pragma once
// One territory board and its rules: ground, trails, riders, capture by trail and enclosure, the bots'
// autopilot. Internal to the territory game, which guards a board with its lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

namespace territory {

inline constexpr std::uint32_t MIN_SIDE = 9;
inline constexpr std::uint32_t MAX_SIDE = 4096;  // the largest side a snapshot describes
inline constexpr double MAX_STEP_SECONDS = 0.25;
inline constexpr double CELLS_PER_METRE = 0.5;
inline constexpr double MAX_SUBSTEP_CELLS = 0.4;
inline constexpr double WALL_MARGIN = 1e-6;
inline constexpr double TWO_PI = 2.0 * std::numbers::pi;
inline constexpr double TURN_RATE = TWO_PI / 3.0;  // rad/s, for the keys and the autopilot
inline constexpr int HOME_SQUARE_REACH = 3;        // the planted square is 7 x 7 cells
inline constexpr std::size_t LOOP_CLOSING_CELLS = 7;
inline constexpr std::size_t RIDER_COUNT = 6;  // the player and five bots
inline constexpr std::array<double, 5> BOT_BASE_POWERS = {150.0, 175.0, 195.0, 215.0, 240.0};
inline constexpr std::array<const char*, 5> BOT_NAMES = {"Ada", "Bram", "Cleo", "Dex", "Esme"};
inline constexpr double BOT_PHASE_STEP = 1.7;
inline constexpr double BOT_RESPAWN_DISTANCE = 300.0;
inline constexpr double REACHED_DISTANCE = 1.5;

// Wraps an angle into [0, 2*pi).
double wrap_angle(double radians);

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct Bounds {
    std::uint32_t min_col = 0;
    std::uint32_t min_row = 0;
    std::uint32_t max_col = 0;
    std::uint32_t max_row = 0;
};

struct BotParams {
    double base_power_watts = 0.0;
    double phase = 0.0;
};

struct Rider {
    std::optional<Bounds> bounds;  // around every cell ever given; grows, never shrinks
    std::optional<BotParams> bot;  // none for the player
    std::vector<std::uint32_t> trail;  // cell indices in the order entered
    std::vector<Point> waypoints;      // a stack; the last is the current target
    double x = 0.0;
    double y = 0.0;
    double heading = 0.0;
    double speed_mps = 0.0;
    double power_watts = 0.0;
    std::uint32_t cell = 0;
    Point home;
    std::uint32_t owned_cells = 0;
};

class Game {
public:
    // A board without riders; sides are raised to 9 and capped at 4096.
    static Game empty(std::uint32_t width, std::uint32_t height);
    // A new board: the player in the middle on its home square, five bots placed around it.
    static Game fresh(std::uint32_t width, std::uint32_t height);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::size_t cell_count() const { return owner_.size(); }
    std::uint32_t cell_at(double x, double y) const;

    // Owner value of a cell: 0 nobody, k rider k - 1. Likewise the trail grid.
    std::uint8_t owner(std::uint32_t cell) const { return owner_[cell]; }
    std::uint8_t trail(std::uint32_t cell) const { return trail_[cell]; }
    const std::vector<std::uint8_t>& owner_grid() const { return owner_; }
    const std::vector<std::uint8_t>& trail_grid() const { return trail_; }
    const std::vector<std::uint8_t>& highlight_grid() const { return highlight_; }  // 1: won in the last capture

    std::vector<Rider>& riders() { return riders_; }
    const std::vector<Rider>& riders() const { return riders_; }

    // Adds the player (when there are no riders) or a rider standing at (x, y).
    void add_rider(double x, double y, double heading, std::optional<BotParams> bot);
    // Adds bots until there are six riders, each placed at random around the player.
    void add_bots();

    void set_owner(std::uint32_t cell, std::size_t rider);
    // Gives `length` cells from `first` on, all of them nobody's ground, to the rider (a restored board).
    void claim_unowned_run(std::uint32_t first, std::uint32_t length, std::size_t rider);
    // The 7 x 7 square around the rider becomes its ground; without force the player's ground is left alone.
    void plant(std::size_t rider, bool force);
    void cut(std::size_t rider);
    void capture(std::size_t rider);
    void ride(std::size_t rider, double dt);
    // Steers a rider on its own; answers whether it should ride this step.
    bool autosteer(std::size_t rider, double dt);
    void respawn_bot(std::size_t bot);

    double unit_draw();

    std::optional<double> last_step;
    std::uint64_t revision = 0;
    std::uint32_t captures = 0;
    std::uint32_t last_capture_cells = 0;
    std::uint32_t trail_cuts = 0;

private:
    Game(std::uint32_t width, std::uint32_t height);

    std::uint8_t id_of(std::size_t rider) const { return static_cast<std::uint8_t>(rider + 1); }
    bool on_own_ground(std::size_t rider) const;
    void enter_cell(std::size_t rider, std::uint32_t cell);
    void clear_highlight();
    void mark_outside(std::uint8_t me, const Bounds& region);
    std::uint32_t take_enclosed(std::size_t rider, const Bounds& region, std::uint32_t& noted);
    void steer_toward(Rider& rider, Point target, double dt);
    Point clamped_inside(double x, double y) const;

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::vector<std::uint8_t> owner_;
    std::vector<std::uint8_t> trail_;
    std::vector<std::uint8_t> highlight_;
    // Every highlighted cell lies in the region of the capture that set it, so clearing that box clears them.
    std::optional<Bounds> highlight_box_;
    // Visit stamps of the capture's fill. One byte each: the stamp wraps every 255 captures, which costs one
    // clearing of the grid, and the enclosure scan reads a quarter of the memory that wider stamps would take.
    std::vector<std::uint8_t> stamps_;
    std::uint8_t stamp_ = 0;
    std::vector<Rider> riders_;
    std::uint64_t random_ = 0;
};

}  // namespace territory
