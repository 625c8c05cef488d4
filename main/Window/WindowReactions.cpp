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
    if (targets_.account) connect(targets_.account, &AccountStore::jobChanged, this, &WindowReactions::uploadChanged);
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

// The account's answer to a push of the pending workout hands it over, whatever becomes of the upload.
void WindowReactions::uploadChanged() {
    const std::optional<QString> pending = targets_.sensors.pendingWorkoutId();
    if (!pending || finishedWorkoutAtStake(targets_.sensors, targets_.account)) return;
    targets_.sensors.pendingHandedOver(*pending);
}

void WindowReactions::usageMinute() {
    for (const ExtraPanelID panel : targets_.extras.visible()) {
        targets_.services.extraPanelOpen(panel, usageMinuteSeconds);
    }
}
