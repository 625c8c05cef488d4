#include "plan/ramp_test_watch.hpp"

namespace plan {

namespace {
constexpr double GIVE_UP_SECONDS = 2.0;
}

std::shared_ptr<RampTestWatch> RampTestWatch::create() { return std::shared_ptr<RampTestWatch>(new RampTestWatch()); }

bool RampTestWatch::update(double now, const PlanCursor& cursor, std::optional<double> power_watts) {
    std::lock_guard lock(mutex_);
    const auto report_once = [this] {
        if (reported_) return false;
        reported_ = true;
        return true;
    };
    if (cursor.finished) return report_once();
    // A meter that drops out is not the rider giving up, and does not re-arm the watch either.
    if (!power_watts) {
        zero_since_.reset();
        return false;
    }
    if (*power_watts > 0.0) {
        zero_since_.reset();
        reported_ = false;
        return false;
    }
    // 0 W or below, or not a number.
    if (cursor.step_index == 0) {
        zero_since_.reset();
        return false;
    }
    if (!zero_since_) zero_since_ = now;
    if (now - *zero_since_ < GIVE_UP_SECONDS) return false;
    return report_once();
}

}  // namespace plan
