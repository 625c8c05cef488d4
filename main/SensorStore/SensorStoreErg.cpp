// Trainer ERG control from the store's side: who decides each write (the plan's driver, the manual switch and
// ± buttons, the releases of the workout and the plan), carried out by the ERG control.
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ErgControl.hpp"
#include "Workout/ControlPointQueue.hpp"
#include "decode/machine_status.hpp"
#include "plan/workout_plan.hpp"

namespace {
// A trainer that withdraws control again within this time is not asked again.
constexpr double kControlRegainSeconds = 30.0;
}  // namespace

bool SensorStore::bikeWorkoutRunning() const {
    return snapshot_.workoutActive && snapshot_.workoutMode == recording::WorkoutMode::Biking;
}

void SensorStore::requestErgControl() { erg_->requestControl(); }

void SensorStore::apply(const plan::ErgAction& action) { erg_->apply(action); }

// The plan's hold is released with the reason; a manual hold is stopped and shows the same reason.
void SensorStore::releaseErg(const QString& reason) {
    apply(planErg_->release(reason.toStdString()));
    if (erg_->engaged()) erg_->stopErg(reason);
}

void SensorStore::handleControlResponse(const QByteArray& bytes, const DeviceId& id) {
    if (erg_->device() == id) {
        erg_->answered(bytes);
        return;
    }
    // A trainer just disconnected answers what was written before its Stop: nothing shows.
    const auto parting = pendingCancels_.find(id);
    if (parting == pendingCancels_.end() || !parting->second.queue) return;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const decode::ControlResponse answer =
        decode::decode_control_answer(std::span<const std::uint8_t>(data, static_cast<std::size_t>(bytes.size())));
    parting->second.queue->answered(answer.request_op, answer.result);
}

void SensorStore::handleMachineStatus(const QByteArray& bytes, const DeviceId& id) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const auto status = decode::decode_machine_status(std::span<const std::uint8_t>(data, static_cast<std::size_t>(bytes.size())));
    if (!status || status->kind != decode::MachineStatus::Kind::ControlPermissionLost || erg_->device() != id) return;
    const bool holding = erg_->engaged();
    const bool gearing = gearingActive() && simGrade_.has_value();
    if (!holding && !gearing) return;  // nothing of ours to keep on the trainer
    const double at = now();
    const bool lostAgain = controlLostAt_ && at - *controlLostAt_ < kControlRegainSeconds;
    controlLostAt_ = at;
    if (lostAgain) {
        // Once only: a trainer that keeps taking control away is left to the athlete.
        erg_->setStatus(ErgControl::notPermittedText());
        return;
    }
    appInfo("erg", QStringLiteral("Trainer withdrew control — requesting it again"));
    erg_->beginRegain();
    if (holding) {
        erg_->requestControl();
        erg_->setTargetPower(erg_->targetWatts());
    } else {
        simGrade_.reset();
        updateGearing(true);
    }
}

void SensorStore::toggleErgEngaged() {
    if (!bikeWorkoutRunning()) return;
    if (!session_.plan) {
        erg_->toggleManual();
        return;
    }
    const bool engaged = erg_->engaged();
    // Engaged: pause; not engaged: hold, even through a free-ride step.
    session_.ergManualOverride = !engaged;
    if (!engaged) requestErgControl();
    applyPlanErgNow();
}

void SensorStore::adjustErgTarget(int delta) {
    if (!erg_->engaged()) return;
    if (!session_.plan) {
        erg_->adjustManual(delta);
        return;
    }
    setErgOffset(planErg_->adjust_offset(delta));
    applyPlanErgNow();
}
