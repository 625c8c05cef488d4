/*
 * Connects the trainer's control point to the ERG control and the virtual gearing, which share one
 * request queue built at adoption. Requests leave through the queue to the radio; write
 * completions and answers come back here and go to the ERG control when they belong to the adopted
 * trainer, or else to the queue of a trainer being let go. That queue lives on in pendingCancels_
 * until its Stop is settled, after which the link is cancelled. Writing starts only once the
 * control point's indications are on, if it has them.
 */
#include "SensorStore/TrainerControl.hpp"

#include "SensorStore/GattIds.hpp"
#include "SensorStore/LiveSnapshot.hpp"
#include "SensorStore/RadioText.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ControlPointQueue.hpp"
#include "Workout/ErgControl.hpp"
#include "decode/control_point.hpp"
#include "decode/machine_status.hpp"

namespace {

// How long the trainer's link is kept after the ERG Stop when its write does not say it went out.
constexpr double kStopGraceSeconds = 0.4;
// A trainer that withdraws control again within this time is not asked again.
constexpr double kControlRegainSeconds = 30.0;

}  // namespace

// Members are built in the order the header declares them: erg_ comes before ergShown_ and
// gearing_, which both read it, and controlPoint_ before gearing_, whose hook looks at it. Keep
// that order when adding members.
TrainerControl::TrainerControl(BleCentral& central, Scheduler& scheduler, const Clock& clock,
                               const LiveSnapshot& snapshot, std::shared_ptr<equipment::EquipmentLog> equipment,
                               Hooks hooks, QObject* parent)
    : QObject(parent),
      central_(central),
      scheduler_(scheduler),
      clock_(clock),
      hooks_(std::move(hooks)),
      erg_(std::make_unique<ErgControl>(
          ErgControl::Hooks{[&clock] { return clock.monotonicSeconds(); }, [&snapshot] { return snapshot.workoutActive(); },
                            [this] {
                                // The two write-counting hooks may be left empty. The other hooks
                                // are called without a check and must be set.
                                if (hooks_.targetWritten) hooks_.targetWritten();
                            },
                            [this] {
                                if (hooks_.gradeWritten) hooks_.gradeWritten();
                            }},
          std::move(equipment))),
      ergShown_{erg_->available(), erg_->engaged(), erg_->status(), erg_->targetWatts(), erg_->notApplied()},
      gearing_(*erg_, snapshot, clock,
               VirtualGearing::Hooks{[this] { return controlPoint_.has_value(); }, [this] { return hooks_.trainerSpeedMps(); }}) {
    connect(erg_.get(), &ErgControl::changed, this, &TrainerControl::ergChanged);
    connect(&central_, &BleCentral::writeCompleted, this, &TrainerControl::writeCompleted);
    connect(&central_, &BleCentral::notifyStateUpdated, this, &TrainerControl::notifyStateUpdated);
    // Whether gearing applies follows ERG and the workout; these connections come before any reader's.
    for (auto changed : {&TrainerControl::ergAvailableChanged, &TrainerControl::ergEngagedChanged}) {
        connect(this, changed, &gearing_, &VirtualGearing::announceActive);
    }
    // The snapshot changes far more often than the gearing's state; announceActive() emits only
    // when active() really turned.
    connect(&snapshot, &LiveSnapshot::changed, &gearing_, &VirtualGearing::announceActive);
}

TrainerControl::~TrainerControl() = default;

void TrainerControl::ergChanged() {
    // The new values are stored before any signal goes out, so a slot that changes ERG again is
    // compared with the present state. When only the target moves from 200 to 210 W, only
    // ergTargetWattsChanged is emitted.
    const ErgShown was = std::exchange(
        ergShown_, {erg_->available(), erg_->engaged(), erg_->status(), erg_->targetWatts(), erg_->notApplied()});
    if (was.available != ergShown_.available) emit ergAvailableChanged();
    if (was.engaged != ergShown_.engaged) emit ergEngagedChanged();
    if (was.status != ergShown_.status) emit ergStatusChanged();
    if (was.targetWatts != ergShown_.targetWatts) emit ergTargetWattsChanged();
    if (was.notApplied != ergShown_.notApplied) emit ergNotAppliedChanged();
}

void TrainerControl::adoptControlPoint(const GattRef& controlPoint, std::uint8_t properties,
                                       const QSet<BleUuid>& machineData) {
    QSet<quint16> codes;
    for (const BleUuid& u : machineData) {
        if (const std::optional<std::uint16_t> code = u.shortCode()) codes.insert(*code);
    }
    const std::optional<QString> rawName = hooks_.nameOf(controlPoint.device);
    const std::optional<QString> name = rawName ? std::optional<QString>(radioText(*rawName)) : std::nullopt;
    const bool writable = properties & (BleProperty::Write | BleProperty::WriteWithoutResponse);
    // A write with response is preferred when both are offered, because its completion is what
    // confirms a Stop in writeCompleted().
    const BleWriteType type = (properties & BleProperty::Write) ? BleWriteType::WithResponse : BleWriteType::WithoutResponse;
    std::shared_ptr<ControlPointQueue> queue = makeControlQueue(controlPoint, type);
    // The trainer answers on indications: the first write waits until they are switched on.
    const bool answers = properties & (BleProperty::Indicate | BleProperty::Notify);
    // A control point that cannot indicate or notify will never report its indications as on, and
    // one already switched on may not report it again. Either would leave the queue waiting, so it
    // is opened here.
    if (!answers || controlPointIndicating_.contains(controlPoint.device)) queue->setReady();
    // When the ERG control declines, nothing below runs: controlPoint_ stays as it was and the new
    // queue is let go.
    if (!erg_->adopt(controlPoint.device, name, writable, codes, std::move(queue))) return;
    controlPoint_ = controlPoint;
    controlLostAt_.reset();
    hooks_.trainerAdopted();
}

std::shared_ptr<ControlPointQueue> TrainerControl::makeControlQueue(const GattRef& controlPoint, BleWriteType type) {
    return std::make_shared<ControlPointQueue>(
        scheduler_, [this, controlPoint, type](const QByteArray& bytes) { central_.writeValue(controlPoint, bytes, type); });
}

void TrainerControl::notifyStateUpdated(const GattRef& ref, bool enabled, const std::optional<BleError>& error) {
    if (ref.characteristic != BLEUUID::fitnessMachineControlPoint) return;
    if (error) {
        appWarn("erg", QStringLiteral("Control point indications not switched on: %1").arg(radioText(error->description)));
    }
    if (!enabled) return;
    // Even refused, the writes go on: their answers then time out instead of holding everything back.
    controlPointIndicating_.insert(ref.device);
    // If the indications come on before adoption, no queue is opened here; the entry just made
    // lets adoptControlPoint() open it.
    if (erg_->device() == ref.device && erg_->queue()) erg_->queue()->setReady();
}

void TrainerControl::writeCompleted(const GattRef& ref, const std::optional<BleError>& error) {
    if (ref.characteristic != BLEUUID::fitnessMachineControlPoint) return;
    if (error) appWarn("erg", QStringLiteral("Control point write failed: %1").arg(radioText(error->description)));
    if (erg_->device() == ref.device) {
        erg_->writeCompleted(error.has_value());
        return;
    }
    const auto parting = pendingCancels_.find(ref.device);
    if (parting == pendingCancels_.end() || !parting->second.queue) return;
    // A copy of the pointer, because finishCancel() below erases the entry that holds it.
    const std::shared_ptr<ControlPointQueue> queue = parting->second.queue;
    // Read before writeFailed(), which may move the queue on. 0x08 is the standard's Stop or Pause
    // request. A Stop that failed ends the wait too, as there is nothing more to wait for.
    const bool stopConfirmed = queue->inFlightOp() == 0x08;
    if (error) queue->writeFailed();
    if (stopConfirmed) finishCancel(ref.device);
}

void TrainerControl::answered(const QByteArray& bytes, const DeviceId& id) {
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
    // Settles the request in flight, so that the Stop queued behind it can go out.
    parting->second.queue->answered(answer.request_op, answer.result);
}

void TrainerControl::machineStatus(const QByteArray& bytes, const DeviceId& id) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const auto status = decode::decode_machine_status(std::span<const std::uint8_t>(data, static_cast<std::size_t>(bytes.size())));
    if (!status || status->kind != decode::MachineStatus::Kind::ControlPermissionLost || erg_->device() != id) return;
    // The trainer may be holding a power target or a gearing grade of ours; which one decides what
    // is written again below.
    const bool holding = erg_->engaged();
    const bool gearing = gearing_.active() && gearing_.holdsGrade();
    if (!holding && !gearing) return;  // nothing of ours to keep on the trainer
    const double at = clock_.monotonicSeconds();
    // A withdrawal at 100 s is answered with a new request; another at 120 s, only 20 s later, is
    // accepted as final.
    const bool lostAgain = controlLostAt_ && at - *controlLostAt_ < kControlRegainSeconds;
    // Stored even when giving up, so the 30 s count from the latest withdrawal: after 100 s and
    // 120 s, one at 145 s is not answered either.
    controlLostAt_ = at;
    if (lostAgain) {
        // Once only: a trainer that keeps taking control away is left to the athlete.
        erg_->setStatus(ErgControl::notPermittedText());
        erg_->targetLost(ErgControl::notPermittedText());
        return;
    }
    appInfo("erg", QStringLiteral("Trainer withdrew control — requesting it again"));
    erg_->targetLost();
    erg_->beginRegain();
    if (holding) {
        // Control is requested ahead of the target, since a trainer refuses a target from a client
        // without control.
        erg_->requestControl();
        erg_->setTargetPower(erg_->targetWatts());
    } else {
        gearing_.regain();
    }
}

// Indications have to be switched on anew for each link, so a leftover entry would open the next
// queue too early.
void TrainerControl::linkOpened(const DeviceId& id) { controlPointIndicating_.remove(id); }

// The link is already down, so the wait is dropped without cancelling anything. A grace timer that
// still fires finds no entry and does nothing.
void TrainerControl::linkClosed(const DeviceId& id) {
    pendingCancels_.erase(id);
    controlPointIndicating_.remove(id);
}

// Without its entry, neither the Stop's confirmation nor the timer can cancel the link any more.
bool TrainerControl::takeBackParting(const DeviceId& id) { return pendingCancels_.erase(id) > 0; }

void TrainerControl::releaseLink(const DeviceId& id) {
    if (controlPoint_ && controlPoint_->device == id) {
        cancelAfterStop(id);
    } else {
        central_.cancelConnection(id);
    }
}

void TrainerControl::cancelAfterStop(const DeviceId& id) {
    PendingCancel& pending = pendingCancels_[id];
    // Shares ownership of the queue, so it outlives the ERG control's hold on the trainer.
    pending.queue = erg_->queue();
    // A queue not yet open cannot write, so no Stop is pushed and the link goes after the grace
    // time alone.
    if (!pending.queue || !pending.queue->ready()) {
        pending.timeout = scheduler_.after(kStopGraceSeconds, [this, id] { finishCancel(id); });
        return;
    }
    // The answer to a request in flight may never come: the Stop then goes out after its time-out and the wait
    // for a late answer.
    pending.timeout = scheduler_.after(ControlPointQueue::kLongestWaitSeconds + kStopGraceSeconds, [this, id] { finishCancel(id); });
    // The Stop goes next, after the answer to a request in flight; nothing else is written to this trainer.
    ControlPointQueue::Request stop;
    stop.bytes = ErgControl::commandBytes(decode::encode_stop());
    // Replaces the long timeout by 0.4 s counted from the write. The timeout is set before the
    // push, so a Stop written at once shortens it and is not overruled by it. The entry is looked
    // up again because the trainer may have been taken back meanwhile.
    stop.sent = [this, id] {
        // A write without response is never confirmed: then only the grace time ends the wait.
        const auto pending = pendingCancels_.find(id);
        if (pending != pendingCancels_.end()) {
            pending->second.timeout = scheduler_.after(kStopGraceSeconds, [this, id] { finishCancel(id); });
        }
    };
    // The order matters: dropping after the push would lose the Stop, and closing before it would
    // shut the Stop out.
    pending.queue->dropQueued();
    pending.queue->push(std::move(stop));
    pending.queue->close();
}

void TrainerControl::finishCancel(const DeviceId& id) {
    if (pendingCancels_.erase(id) == 0) return;
    central_.cancelConnection(id);
}

void TrainerControl::linkEnded(const DeviceId& id, bool dropped) {
    if (!controlPoint_ || controlPoint_->device != id) return;
    // Called while the control point and the ERG state are still in place, so the hook can look at
    // what was lost.
    hooks_.trainerLost(dropped);
    gearing_.forgetGrade();
    // Cleared before erg_->forget(), so that an announcement it sets off already finds the gearing
    // inactive.
    controlPoint_.reset();
    erg_->forget();
}

bool TrainerControl::stopOwed() const {
    // The queue must be open, or the Stop would wait instead of going out.
    return erg_->available() && controlPoint_ && erg_->queue() && erg_->queue()->ready();
}

void TrainerControl::writeFinalStop(std::function<void()> written) { erg_->writeFinalStop(std::move(written)); }

void TrainerControl::finishPendingCancels() {
    while (!pendingCancels_.empty()) finishCancel(pendingCancels_.begin()->first);
}

// Unlike linkEnded(), this calls no trainerLost hook and leaves the gearing's grade alone.
void TrainerControl::forgetQuietly() {
    controlPoint_.reset();
    erg_->forgetQuietly();
}
