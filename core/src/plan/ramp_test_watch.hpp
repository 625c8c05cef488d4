#pragma once
// Notices that a ramp test is over: past the warm-up, power at 0 W for 2 seconds, or the last step run out.
// It says so once; a positive power reading re-arms it.
#include <memory>
#include <mutex>
#include <optional>

#include "plan/plan_cursor.hpp"

namespace plan {

class RampTestWatch {
public:
    static std::shared_ptr<RampTestWatch> create();

    RampTestWatch(const RampTestWatch&) = delete;
    RampTestWatch& operator=(const RampTestWatch&) = delete;

    // `now`: seconds on the caller's monotonic clock; `power_watts`: the raw reading, absent without a power
    // meter. True when the test has just come to an end.
    bool update(double now, const PlanCursor& cursor, std::optional<double> power_watts);

private:
    RampTestWatch() = default;

    std::mutex mutex_;
    std::optional<double> zero_since_;  // when the current run of readings at 0 W or below began
    bool reported_ = false;
};

}  // namespace plan
