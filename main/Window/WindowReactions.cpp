#include "Window/WindowReactions.hpp"

#include "Extras/ExtrasStore.hpp"
#include "PlanLibrary/PlanLibrary.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/Settings.hpp"
#include "SupportServices/WindowServices.hpp"

WindowReactions::WindowReactions(Targets targets, QObject* parent) : QObject(parent), targets_(std::move(targets)) {
    const auto& result = targets_.sensors.snapshot().ftpResult;
    if (result) ftpWatts_ = result->ftp_watts;
    pending_ = targets_.sensors.hasPendingPush();
    connect(&targets_.sensors, &SensorStore::snapshotChanged, this, &WindowReactions::snapshotChanged);
    connect(&targets_.sensors, &SensorStore::pendingPushChanged, this, &WindowReactions::pendingChanged);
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

void WindowReactions::usageMinute() {
    for (const ExtraPanelID panel : targets_.extras.visible()) {
        targets_.services.extraPanelOpen(panel, usageMinuteSeconds);
    }
}
