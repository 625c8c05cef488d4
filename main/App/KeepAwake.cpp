/*
 * Folds two flags into one inhibition: the setters store a flag and call update, which compares
 * the wish with held_ and calls the inhibitor only when they differ.
 */
#include "App/KeepAwake.hpp"

#include "App/Inhibitor.hpp"
#include "Support/AppLog.hpp"

const QString KeepAwake::inFrontReason = QStringLiteral("PedalWick is in front");
const QString KeepAwake::workoutReason = QStringLiteral("A PedalWick workout is running");

KeepAwake& KeepAwake::shared() {
    // Made before keepAwake and so destroyed after it, which keeps the reference inside keepAwake
    // valid.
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
        if (held_) return;  // the held inhibition stays, with the reason it was begun with
        // A running workout wins when both flags are set. On failure held_ stays false, so the
        // next write of a flag asks again.
        if (!inhibitor_.begin(workoutRunning_ ? workoutReason : inFrontReason)) {
            appWarn("app", QStringLiteral("Cannot keep the display awake: no inhibitor service answered"));
            return;
        }
        held_ = true;
        appInfo("app", QStringLiteral("Keeping the display awake"));
        return;
    }
    if (!held_) return;
    inhibitor_.end();
    held_ = false;
    appInfo("app", QStringLiteral("Display may sleep again"));
}
