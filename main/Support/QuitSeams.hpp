#pragma once
#include <QString>
#include <functional>
#include <optional>

// What the quit path reads and asks of the stores. The sensor and account stores implement them; tests replace
// them.

class WorkoutQuitState {
public:
    virtual ~WorkoutQuitState() = default;
    virtual bool workoutRunning() const = 0;
    // The workout id of the finished workout waiting to be pushed, if there is one.
    virtual std::optional<QString> pendingWorkoutId() const = 0;
    // Stops the running workout; one long enough becomes the pending push.
    virtual void stopWorkout() = 0;
    // The user quits without pushing: the running workout and the pending push are let go for good.
    virtual void discardWorkout() = 0;
};

class AccountQuitState {
public:
    virtual ~AccountQuitState() = default;
    virtual bool signedIn() const = 0;
    // The workout id of the last upload handed to the account server, if any.
    virtual std::optional<QString> lastUploadWorkoutId() const = 0;
};

// A finished workout waits unpushed and would be lost: the account's last upload is not this workout.
inline bool finishedWorkoutAtStake(const WorkoutQuitState& workout, const AccountQuitState* account) {
    const std::optional<QString> pending = workout.pendingWorkoutId();
    if (!pending) return false;
    // A workout handed to the account server is safe there, whatever became of the upload.
    return !(account && account->signedIn() && account->lastUploadWorkoutId() == pending);
}

// The release of the trainer and the Bluetooth links before the process ends.
class QuitTeardown {
public:
    virtual ~QuitTeardown() = default;
    virtual bool needsQuitTeardown() const = 0;
    // Starts the teardown; `completion` runs on the main thread once everything is released.
    virtual void beginQuitTeardown(std::function<void()> completion) = 0;
};
