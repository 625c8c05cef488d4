/*
 * Turns two flags into at most one inhibition. The setters store a flag and call `update`, which
 * compares the wish with `phase_` and begins, ends or leaves things alone; `answered` completes a
 * request later. A wish that changes while a request is under way is kept in `releaseOnAnswer_`,
 * so no second request starts beside the first.
 */
#include "Support/KeepAwake.hpp"

#include <QDBusConnection>

#include "Support/Inhibitor.hpp"
#include "Support/AppLog.hpp"

const QString KeepAwake::inFrontReason = QStringLiteral("PedalWick is in front");
const QString KeepAwake::workoutReason = QStringLiteral("A PedalWick workout is running");

KeepAwake::KeepAwake(Inhibitor& inhibitor) : inhibitor_(inhibitor) {}

// Callbacks still waiting hold only a weak pointer to this flag and drop their answer.
KeepAwake::~KeepAwake() { *alive_ = false; }

KeepAwake& KeepAwake::shared() {
    // Declared before `keepAwake`, so it is destroyed after it and the reference stays valid.
    static DBusInhibitor inhibitor(QDBusConnection::sessionBus(), QDBusConnection::systemBus());
    static KeepAwake keepAwake(inhibitor);
    return keepAwake;
}

void KeepAwake::setInFront(bool on) {
    inFront_ = on;
    update();
}

void KeepAwake::setWorkoutRunning(bool on) {
    workoutRunning_ = on;
    update();
}

void KeepAwake::update() {
    if (inFront_ || workoutRunning_) {
        if (phase_ == Phase::Held) return;  // the held inhibition stays, with the reason it was begun with
        if (phase_ == Phase::Requesting) {
            // The flags rose again before the answer: the planned release is withdrawn and the
            // request under way serves the new wish.
            if (std::exchange(releaseOnAnswer_, false) && !failing_) appInfo("app", QStringLiteral("Keeping the display awake"));
            return;
        }
        // Set before `begin`, because the answer may come within that call and `answered` ignores
        // it in any other phase.
        phase_ = Phase::Requesting;
        releaseOnAnswer_ = false;
        if (!failing_) appInfo("app", QStringLiteral("Keeping the display awake"));
        inhibitor_.begin(workoutRunning_ ? workoutReason : inFrontReason,
                         [this, alive = std::weak_ptr<bool>(alive_)](std::optional<QString> failure) {
                             const auto live = alive.lock();
                             if (live && *live) answered(std::move(failure));
                         });
        return;
    }
    if (phase_ == Phase::Held) {
        inhibitor_.end();
        phase_ = Phase::Released;
        appInfo("app", QStringLiteral("Display may sleep again"));
    } else if (phase_ == Phase::Requesting && !releaseOnAnswer_) {
        releaseOnAnswer_ = true;
        if (!failing_) appInfo("app", QStringLiteral("Display may sleep again"));
    }
}

void KeepAwake::answered(std::optional<QString> failure) {
    if (phase_ != Phase::Requesting) return;
    if (failure) {
        phase_ = Phase::Released;
        releaseOnAnswer_ = false;
        // Compared with the last cause, so a repeated refusal stays silent and a new cause is
        // logged.
        if (failure != failing_) appWarn("app", QStringLiteral("Cannot keep the display awake: %1").arg(*failure));
        failing_ = std::move(failure);
        return;
    }
    // Granted but no longer wanted; `update` has already logged the release.
    if (std::exchange(releaseOnAnswer_, false)) {
        inhibitor_.end();
        phase_ = Phase::Released;
        return;
    }
    phase_ = Phase::Held;
    // Granted after a run of refusals, whose requests were made quietly.
    if (std::exchange(failing_, std::nullopt)) appInfo("app", QStringLiteral("Keeping the display awake"));
}
