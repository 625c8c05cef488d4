#include "Window/WindowReactions.hpp"

#include "Account/AccountStore.hpp"
#include "Extras/ExtrasStore.hpp"
#include "PlanLibrary/PlanLibrary.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/QuitSeams.hpp"
#include "Support/Settings.hpp"
#include "SupportServices/WindowServices.hpp"

WindowReactions::WindowReactions(Targets targets, QObject* parent) : QObject(parent), targets_(std::move(targets)) {
    const auto& result = targets_.sensors.snapshot().ftpResult;
    if (result) ftpWatts_ = result->ftp_watts;
    pending_ = targets_.sensors.hasPendingPush();
    connect(&targets_.sensors, &SensorStore::snapshotChanged, this, &WindowReactions::snapshotChanged);
    connect(&targets_.sensors, &SensorStore::pendingPushChanged, this, &WindowReactions::pendingChanged);
    if (targets_.account) {
        connect(targets_.account, &AccountStore::jobChanged, this, &WindowReactions::uploadChanged);
        connect(targets_.account, &AccountStatus::statusChanged, this, &WindowReactions::uploadChanged);
    }
    minute_ = targets_.scheduler.every(usageMinuteSeconds, [this] { usageMinute(); });
}

void WindowReactions::snapshotChanged() {
    const auto& result = targets_.sensors.snapshot().ftpResult;
    const std::optional<int> watts = result ? std::optional<int>(result->ftp_watts) : std::nullopt;
    if (watts == ftpWatts_) return;
    ftpWatts_ = watts;
    if (watts) targets_.settings.set(PlanLibrary::ftpKey.name, *watts);
}

void WindowReactions::pendingChanged() {
    const bool pending = targets_.sensors.hasPendingPush();
    if (pending == pending_) return;
    pending_ = pending;
    if (pending && targets_.workoutFinished) targets_.workoutFinished();
}

// The account's answer to a push of the pending workout hands it over, whatever becomes of the upload. Once the
// account lets go of that upload's job before "Done" (signed out, the account deleted, the sign-in refused), the
// workout is finished as "Done" finishes it: it was given away, and pushing it again would upload it twice.
void WindowReactions::uploadChanged() {
    const std::optional<QString> pending = targets_.sensors.pendingWorkoutId();
    if (!pending) return;
    if (!finishedWorkoutAtStake(targets_.sensors, targets_.account)) {
        handedOver_ = pending;
        targets_.sensors.pendingHandedOver(*pending);
        return;
    }
    if (handedOver_ != pending) return;
    handedOver_.reset();
    if (targets_.finishPending) {
        targets_.finishPending();
    } else {
        targets_.sensors.discardPendingPush();
    }
}

void WindowReactions::usageMinute() {
    for (const ExtraPanelID panel : targets_.extras.visible()) {
        targets_.services.extraPanelOpen(panel, usageMinuteSeconds);
    }
}
