#pragma once
#include <QDateTime>

#include "util/rounding.hpp"

// Where the application takes its time from. Intervals and every `now` handed to the core use the monotonic
// seconds, which never jump when the computer's clock is set; the wall date is read only where a date is
// recorded (log lines, file names, a workout's start).
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a clock that only moves forward; its zero is arbitrary.
    virtual double monotonicSeconds() const = 0;
    virtual QDateTime wallNow() const = 0;
};

class SystemClock final : public Clock {
public:
    double monotonicSeconds() const override;
    QDateTime wallNow() const override;
};

// The process's clock.
Clock& systemClock();

// A clock that moves only when told to, for tests and simulations. Advancing moves both times together.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime wallStart = QDateTime(QDate(2026, 2, 3), QTime(7, 5, 9)), double monotonicStart = 1000.0)
        : wall_(std::move(wallStart)), monotonic_(monotonicStart) {}

    double monotonicSeconds() const override { return monotonic_; }
    QDateTime wallNow() const override { return wall_; }

    void advance(double seconds) {
        monotonic_ += seconds;
        wall_ = wall_.addMSecs(rounding::to_int<qint64>(seconds * 1000.0));
    }
    // Sets the wall date alone, as when the user changes the computer's clock.
    void setWall(QDateTime wall) { wall_ = std::move(wall); }

private:
    QDateTime wall_;
    double monotonic_;
};
