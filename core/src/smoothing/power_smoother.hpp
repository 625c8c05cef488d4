#pragma once
// The displayed power: the mean of the readings of the last 3 seconds, 0 once the meter has been quiet that
// long. Readings are expected in time order (the window is trimmed from its oldest end only).
#include <deque>
#include <memory>
#include <mutex>

namespace smoothing {

inline constexpr double POWER_WINDOW_SECONDS = 3.0;

class PowerSmoother {
public:
    static std::shared_ptr<PowerSmoother> create();

    PowerSmoother(const PowerSmoother&) = delete;
    PowerSmoother& operator=(const PowerSmoother&) = delete;

    void add(double now, double watts);
    // Readings exactly 3 s old no longer count; the trimming persists.
    double watts(double now);
    void reset();

private:
    struct Reading {
        double at;
        double watts;
    };

    PowerSmoother() = default;
    void trim(double now);

    std::mutex mutex_;
    std::deque<Reading> readings_;
};

}  // namespace smoothing
