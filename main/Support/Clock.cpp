#include "Support/Clock.hpp"

#include <chrono>

double SystemClock::monotonicSeconds() const {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

// In UTC: cheaper to read than local time; callers convert where they show a local time.
QDateTime SystemClock::wallNow() const { return QDateTime::currentDateTimeUtc(); }

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}
