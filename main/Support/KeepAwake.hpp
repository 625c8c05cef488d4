#pragma once
#include <QString>
#include <memory>
#include <optional>

class Inhibitor;

// Keeps the display and the computer from idle sleep while the application is in front or a workout runs.
// Every write of a flag re-evaluates (also a write of the same value). The request to the desktop is answered
// later: "Keeping the display awake" and "Display may sleep again" are logged when the request is made; an end
// that comes before the answer releases the inhibition as soon as it arrives, so none is left held. A request
// nobody grants is warned about once per cause; while requests keep failing they are made again quietly at each
// change. Main thread only.
class KeepAwake {
public:
    explicit KeepAwake(Inhibitor& inhibitor);
    ~KeepAwake();

    // The process's keep-awake, asking the desktop over D-Bus. Made on first use.
    static KeepAwake& shared();

    static const QString inFrontReason;
    static const QString workoutReason;

    bool inFront() const { return inFront_; }
    void setInFront(bool on);
    bool workoutRunning() const { return workoutRunning_; }
    void setWorkoutRunning(bool on);
    // An inhibition is held (granted and not ended).
    bool held() const { return phase_ == Phase::Held; }

    void update();

private:
    enum class Phase { Released, Requesting, Held };
    void answered(std::optional<QString> failure);

    Inhibitor& inhibitor_;
    bool inFront_ = false;
    bool workoutRunning_ = false;
    Phase phase_ = Phase::Released;
    bool releaseOnAnswer_ = false;  // the flags fell while the request was on its way
    std::optional<QString> failing_;  // the cause of the last refusal, while requests keep failing
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
