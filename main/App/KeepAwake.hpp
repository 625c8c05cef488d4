#pragma once
#include <QString>

class Inhibitor;

// Keeps the display and the computer from idle sleep while the application is in front or a workout runs.
// Every write of a flag re-evaluates (also a write of the same value); an inhibition is held exactly when a
// flag was true at the last evaluation that found someone to hold it. Main thread only.
class KeepAwake {
public:
    explicit KeepAwake(Inhibitor& inhibitor) : inhibitor_(inhibitor) {}

    // The process's keep-awake, asking the desktop over D-Bus. Made on first use.
    static KeepAwake& shared();

    static const QString inFrontReason;
    static const QString workoutReason;

    bool inFront() const { return inFront_; }
    void setInFront(bool on);
    bool workoutRunning() const { return workoutRunning_; }
    void setWorkoutRunning(bool on);
    bool held() const { return held_; }

    void update();

private:
    Inhibitor& inhibitor_;
    bool inFront_ = false;
    bool workoutRunning_ = false;
    bool held_ = false;
};
