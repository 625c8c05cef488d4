/*
 * Averages recent power readings held in a queue, which both adding and asking trim under one
 * mutex.
 */
#include "smoothing/power_smoother.hpp"

namespace smoothing {

std::shared_ptr<PowerSmoother> PowerSmoother::create() { return std::shared_ptr<PowerSmoother>(new PowerSmoother()); }

// Takes no lock, so the caller must hold the mutex. A reading from 10.0 is dropped once now
// reaches 13.0.
void PowerSmoother::trim(double now) {
    while (!readings_.empty() && now - readings_.front().at >= POWER_WINDOW_SECONDS) readings_.pop_front();
}

void PowerSmoother::add(double now, double watts) {
    std::lock_guard lock(mutex_);
    readings_.push_back({now, watts});
    trim(now);
}

double PowerSmoother::watts(double now) {
    std::lock_guard lock(mutex_);
    trim(now);
    if (readings_.empty()) return 0.0;
    double sum = 0.0;
    for (const auto& reading : readings_) sum += reading.watts;
    return sum / static_cast<double>(readings_.size());
}

void PowerSmoother::reset() {
    std::lock_guard lock(mutex_);
    readings_.clear();
}

}  // namespace smoothing
