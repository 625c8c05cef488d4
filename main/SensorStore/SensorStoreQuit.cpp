// Quit teardown: the trainer is told to leave ERG, and 0.4 s later every link is released. The remembered
// devices stay remembered, so they are reconnected at the next launch.
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ErgControl.hpp"

namespace {
// Time for the Stop to reach the trainer before its link goes.
constexpr double kQuitGraceSeconds = 0.4;
}  // namespace

void SensorStore::beginQuitTeardown(std::function<void()> completion) {
    if (erg_->available() && controlPoint_) erg_->writeStop();
    // The workout still ticks until the links go; neither the plan nor virtual gearing may load the trainer again.
    quitting_ = true;
    appInfo("app", QStringLiteral("Quitting — releasing %1 link(s)").arg(connectedIDs_.size()));
    quitTeardown_ = scheduler_.after(kQuitGraceSeconds, [this, completion = std::move(completion)] {
        shutdown();
        if (completion) completion();
    });
}

// Releases every link at once, without status texts, equipment log entries or reconnection decisions.
void SensorStore::shutdown() {
    if (central_.isScanning()) central_.stopScan();
    for (const DeviceId& id : sortedByBytes(connectedIDs_)) central_.cancelConnection(id);
    for (const DeviceId& id : sortedByBytes(awaitingRemembered_)) central_.cancelConnection(id);
    // Trainers disconnected just before still owe their cancel.
    while (!pendingCancels_.empty()) finishCancel(pendingCancels_.begin()->first);
    awaitingRemembered_.clear();
    for (const DeviceId& id : QSet<DeviceId>(connectedIDs_)) setConnected(id, false);
    controlPoint_.reset();
    erg_->forgetQuietly();
    session_.timer.cancel();
}
