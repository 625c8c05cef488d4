// Quit teardown: the trainer is told to leave ERG, and 0.4 s later every link is released. The remembered
// devices stay remembered, so they are reconnected at the next launch.
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ControlPointQueue.hpp"
#include "Workout/ErgControl.hpp"

namespace {
// Time for the Stop to reach the trainer before its link goes.
constexpr double kQuitGraceSeconds = 0.4;
}  // namespace

void SensorStore::beginQuitTeardown(std::function<void()> completion) {
    auto release = std::make_shared<std::function<void()>>([this, completion = std::move(completion)] {
        shutdown();
        if (completion) completion();
    });
    const bool stopOwed = erg_->available() && controlPoint_ && erg_->queue() && erg_->queue()->ready();
    if (stopOwed) {
        // The Stop goes next (after the answer to a request in flight, or its time-out) and is the last word to
        // the trainer: the workout still ticks until the links go, and nothing queued after it is written. The
        // links go 0.4 s after it went out.
        erg_->writeFinalStop([this, release] { quitTeardown_ = scheduler_.after(kQuitGraceSeconds, [release] { (*release)(); }); });
    }
    appInfo("app", QStringLiteral("Quitting — releasing %1 link(s)").arg(connectedIDs_.size()));
    if (stopOwed && !quitTeardown_.active()) {
        // Should the Stop never go out (the trainer's link ends first), the links go all the same.
        quitTeardown_ = scheduler_.after(ControlPointQueue::kAnswerTimeoutSeconds + kQuitGraceSeconds, [release] { (*release)(); });
    } else if (!stopOwed) {
        quitTeardown_ = scheduler_.after(kQuitGraceSeconds, [release] { (*release)(); });
    }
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
