/*
 * Turns ERG targets, grades, Stops and requests for control into encoded bytes and follows each
 * one through the adopted queue to its end. request() stamps the bytes with the regain state,
 * queued() ties them to callbacks, and the queue calls back into ended(), which retries, updates
 * the status or passes the result to settle() for the outcome signals. Indications and radio
 * errors enter through answered() and writeCompleted() and only reach the queue. A control point
 * has to be adopted first; replacing or forgetting its queue silences the callbacks of requests
 * made for it.
 */
#include "Workout/ErgControl.hpp"

#include <QPointer>
#include <algorithm>
#include <limits>

#include "Support/AppLog.hpp"
#include "decode/control_point.hpp"
#include "decode/hex.hpp"
#include "equipment/equipment_log.hpp"

namespace {

// Data characteristics of machines that are not bike trainers: treadmill, cross trainer, step climber, stair
// climber, rower.
const QSet<quint16> otherMachines{0x2ACD, 0x2ACE, 0x2ACF, 0x2AD0, 0x2AD1};

// ended() and settle() tell targets and grades from other commands by the first byte written, so
// these have to match what the encoders put there.
constexpr std::uint8_t kTargetRequest = 0x05;
constexpr std::uint8_t kGradeRequest = 0x11;

// A target or grade that failed this way is written again after a pause; any other failure only when it changes.
bool writtenAgain(ControlPointQueue::End how, const decode::ControlResult& result) {
    using Kind = decode::ControlResult::Kind;
    switch (how) {
    case ControlPointQueue::End::WriteFailed:
    case ControlPointQueue::End::TimedOut:
        // No answer came from the trainer, so `result` has no say here.
        return true;
    case ControlPointQueue::End::Answered:
    case ControlPointQueue::End::AnsweredLate:
        return result.kind == Kind::OperationFailed || result.kind == Kind::ControlNotPermitted;
    }
    return false;
}

// Reads the watts back from a written target, low byte first: 2C 01 after the op code gives 0x2C |
// 0x01 << 8 = 300. Fewer than three bytes give 0.
int targetOf(const QByteArray& bytes) {
    if (bytes.size() < 3) return 0;
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[1]) | (static_cast<std::uint8_t>(bytes[2]) << 8));
}

}  // namespace

// The bytes are copied, so the result outlives the encoder's temporary that the span points into.
QByteArray ErgControl::commandBytes(std::span<const std::uint8_t> command) {
    return QByteArray(reinterpret_cast<const char*>(command.data()), static_cast<qsizetype>(command.size()));
}

QString ErgControl::answerText(const decode::ControlResult& result) {
    using Kind = decode::ControlResult::Kind;
    switch (result.kind) {
    case Kind::Success:
        return QStringLiteral("Trainer accepted command");
    case Kind::NotSupported:
        return QStringLiteral("Command not supported");
    case Kind::InvalidParameter:
        return QStringLiteral("Invalid parameter");
    case Kind::OperationFailed:
        return QStringLiteral("Operation failed");
    case Kind::ControlNotPermitted:
        return QStringLiteral("Control not permitted — request control first");
    case Kind::Unexpected:
        break;
    }
    return QStringLiteral("Unexpected trainer response (%1)").arg(result.code);
}

// `now` is called without a check and `equipment` is dereferenced the same way, so both must be
// set; the other hooks may be left empty.
ErgControl::ErgControl(Hooks hooks, std::shared_ptr<equipment::EquipmentLog> equipment, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), equipment_(std::move(equipment)) {}

bool ErgControl::adopt(const QString& deviceId, const std::optional<QString>& name, bool writable,
                       const QSet<quint16>& machineData, std::shared_ptr<ControlPointQueue> queue) {
    // Either sign is enough: a data characteristic of another machine, or the name in any letter
    // case. Without a name only the characteristics decide.
    const bool otherMachine = machineData.intersects(otherMachines) ||
                              (name && name->contains(QStringLiteral("kickr run"), Qt::CaseInsensitive));
    if (otherMachine) {
        appInfo("erg", name.value_or(QStringLiteral("Machine")) + QStringLiteral(" isn't a bike trainer: not taking control"));
        return false;
    }
    // As with the refusal above, a control point adopted earlier stays in place and the status is
    // unchanged.
    if (!writable) return false;
    device_ = deviceId;
    // Requests of the previous queue find another owner from here on and no longer touch the
    // status or the outcomes.
    queue_ = std::move(queue);
    regaining_ = false;
    setStatus(QStringLiteral("Trainer control available — request control to start"));
    emit changed();
    return true;
}

void ErgControl::forget() {
    if (!device_) return;
    forgetQuietly();
    setStatus(QStringLiteral("Connect a trainer to enable ERG"));
}

void ErgControl::forgetQuietly() {
    // Comes before the device check, so manual ERG engaged without a trainer is let go as well.
    setEngaged(false);
    if (!device_) return;
    device_.reset();
    queue_.reset();
    regaining_ = false;
    emit changed();
}

ControlPointQueue::Request ErgControl::request(const QByteArray& bytes, std::function<void()> sent) {
    Written w;
    w.bytes = bytes;
    // The regain state is copied when the request is built. As `retry` it rules out a second
    // attempt after a refusal; as `regain` it makes ended() settle a failure as WhenChanged.
    w.retry = regaining_;
    w.regain = regaining_;
    // The callbacks act only while this control point is still the adopted one.
    const QPointer<ErgControl> self(this);
    // Only compared with the current queue, never dereferenced, so it may outlive the queue it
    // names.
    const ControlPointQueue* owner = queue_.get();
    w.sent = [self, owner, sent = std::move(sent)] {
        if (self && self->queue_.get() == owner && sent) sent();
    };
    return queued(std::move(w));
}

// The end callback holds its own copy of the whole request, since retryAfterControl() needs the
// bytes and `sent` again after the queue has let go of them.
ControlPointQueue::Request ErgControl::queued(Written written) {
    ControlPointQueue::Request r;
    r.bytes = written.bytes;
    r.retry = written.retry;
    r.sent = written.sent;
    const QPointer<ErgControl> self(this);
    const ControlPointQueue* owner = queue_.get();
    r.ended = [self, owner, written](ControlPointQueue::End how, const decode::ControlResult& result) {
        if (self && self->queue_.get() == owner) self->ended(written, how, result);
    };
    return r;
}

// True means handed to the queue, not written. When the queue is ready and free the write happens
// inside push(), so `sent` may have run before this returns.
bool ErgControl::send(ControlPointQueue::Request request) {
    if (!queue_) {
        setStatus(QStringLiteral("Trainer control unavailable"));
        return false;
    }
    queue_->push(std::move(request));
    return true;
}

ControlPointQueue::Request ErgControl::controlRequest(bool withStatus) {
    return request(commandBytes(decode::encode_request_control()), [this, withStatus] {
        if (withStatus) setStatus(QStringLiteral("Requesting control…"));
    });
}

void ErgControl::requestControl() {
    // Without a queue no `sent` will set this text, so it is set and logged here before send()
    // replaces it with the unavailable one.
    if (!queue_) setStatus(QStringLiteral("Requesting control…"));
    send(controlRequest(true));
}

void ErgControl::setTargetPower(int watts) {
    const QString text = QStringLiteral("Setting target to %1 W…").arg(watts);
    // The target is remembered even when nothing can be written, so resumeManual() and
    // adjustManual() start from it later.
    if (targetWatts_ != watts) {
        targetWatts_ = watts;
        emit changed();
    }
    if (!queue_) setStatus(text);
    send(request(commandBytes(decode::encode_set_target_power(watts)), [this, text] {
        setStatus(text);
        // Usage counts a target only during a workout; the equipment log below gets every one that
        // goes out.
        if (hooks_.workoutRunning && hooks_.workoutRunning() && hooks_.targetWritten) hooks_.targetWritten();
        if (device_) equipment_->control_sent(device_->toStdString(), equipment::EquipmentRole::Erg, hooks_.now());
    }));
}

void ErgControl::setGrade(double gradePercent, bool requestControlFirst, bool counted) {
    if (!queue_) return;
    // Queued ahead of the grade, so the grade waits until this request has ended. It also
    // separates the grade from one queued earlier, which the queue then keeps instead of
    // replacing.
    if (requestControlFirst) send(controlRequest(false));
    send(request(commandBytes(decode::encode_set_simulation(gradePercent)), [this, counted] {
        if (!counted) return;
        if (hooks_.gradeWritten) hooks_.gradeWritten();
        if (device_) equipment_->control_sent(device_->toStdString(), equipment::EquipmentRole::Gearing, hooks_.now());
    }));
}

void ErgControl::stopErg(const QString& text) {
    // Let go before the Stop is queued, so an earlier target that still fails is not reported as a
    // failure of ERG.
    setEngaged(false);
    if (!queue_) {
        // Each text is logged in turn and the last one stays: a caller's own `text` if it gave
        // one, otherwise the unavailable text.
        setStatus(stoppingText());
        setStatus(QStringLiteral("Trainer control unavailable"));
        if (text != stoppingText()) setStatus(text);
        return;
    }
    send(request(commandBytes(decode::encode_stop()), [this, text] { setStatus(text); }));
}

void ErgControl::writeFinalStop(std::function<void()> written) {
    if (!queue_) return;
    ControlPointQueue::Request stop = request(commandBytes(decode::encode_stop()), [this] { setStatus(stoppingText()); });
    // The wrapper shows the status first and then runs `written`, which does not depend on the
    // owner check inside `shown`.
    stop.sent = [shown = stop.sent, written = std::move(written)] {
        shown();
        if (written) written();
    };
    // The order matters: dropping after the push would discard the Stop, and closing before it
    // would make push() ignore it. A request already in flight is not dropped, so the Stop waits
    // for it to end.
    queue_->dropQueued();
    queue_->push(std::move(stop));
    queue_->close();
}

void ErgControl::apply(const plan::ErgAction& action) {
    switch (action.kind) {
    case plan::ErgAction::Kind::SetTarget:
        // Engaged before the write, because settle() passes over a failed target while ERG is not
        // engaged.
        setEngaged(true);
        setTargetPower(action.watts);
        break;
    case plan::ErgAction::Kind::Release:
        setEngaged(false);
        // Unlike stopErg(), a release without a control point leaves the status as it is.
        if (queue_) {
            const QString reason = QString::fromStdString(action.reason);
            send(request(commandBytes(decode::encode_stop()), [this, reason] { setStatus(reason); }));
        }
        break;
    case plan::ErgAction::Kind::NoChange:
        break;
    }
}

void ErgControl::toggleManual() {
    if (engaged_) {
        stopErg();
    } else {
        resumeManual();
    }
}

void ErgControl::resumeManual() {
    // Control is queued before the target, so the trainer has dealt with that request by the time
    // the target goes out.
    requestControl();
    setEngaged(true);
    setTargetPower(targetWatts_);
}

void ErgControl::adjustManual(int delta) {
    if (!engaged_) return;
    // Added in a wider type so the sum can't overflow before it is clamped: 150 with a delta of
    // -200 gives -50, written as 0.
    const long long sum = static_cast<long long>(targetWatts_) + delta;
    setTargetPower(static_cast<int>(std::clamp<long long>(sum, 0, std::numeric_limits<int>::max())));
}

void ErgControl::beginRegain() { regaining_ = true; }

void ErgControl::targetLost(const std::optional<QString>& answer) {
    if (!engaged_) return;
    setNotApplied(true);
    if (answer) appWarn("erg", QStringLiteral("Target %1 W not applied: %2").arg(targetWatts_).arg(*answer));
}

void ErgControl::answered(const QByteArray& indication) {
    if (!queue_) return;
    const auto* data = reinterpret_cast<const std::uint8_t*>(indication.constData());
    const decode::ControlResponse response =
        decode::decode_control_answer(std::span<const std::uint8_t>(data, static_cast<std::size_t>(indication.size())));
    // Stored before the queue hears of it, because the queue runs ended() within the call and
    // ended() may log these bytes.
    lastIndication_ = indication;
    queue_->answered(response.request_op, response.result);
}

void ErgControl::writeCompleted(bool failed) {
    // A successful write ends nothing: the request stays in flight until its indication or the
    // time-out.
    if (queue_ && failed) queue_->writeFailed();
}

void ErgControl::ended(const Written& request, ControlPointQueue::End how, const decode::ControlResult& result) {
    using End = ControlPointQueue::End;
    using Kind = decode::ControlResult::Kind;
    // Only real answers reach the equipment log, refusals included; a failed write or a time-out
    // is not recorded as a response.
    const bool answered = how == End::Answered || how == End::AnsweredLate;
    const bool accepted = answered && result.kind == Kind::Success;
    if (answered && device_) equipment_->control_response(device_->toStdString(), accepted, hooks_.now());
    if (how == End::AnsweredLate) {
        // The request already ended unanswered and its failure was dealt with: only its taking changes anything.
        setStatus(answerText(result));
        if (accepted) settle(request, Outcome::Taken, {});
        return;
    }
    // A time-out is not a refusal and is not retried here; it goes on to settle(). A refusal of a
    // request already marked `retry` does the same.
    const bool refused = how == End::WriteFailed || (how == End::Answered && result.kind == Kind::ControlNotPermitted);
    if (refused && !request.retry) {
        retryAfterControl(request);
        return;
    }
    const QString answer = how == End::TimedOut      ? QStringLiteral("No answer from the trainer")
                           : how == End::WriteFailed ? answerText(decode::ControlResult::of(Kind::OperationFailed))
                                                     : answerText(result);
    // Any end but success counts while control is being regained, a time-out included.
    const bool regainRefused = regaining_ && !accepted;
    if (regainRefused) {
        // Control taken back is asked for once: a refusal ends the attempt.
        regaining_ = false;
        setStatus(notPermittedText());
    } else {
        // With regaining still on, only an accepted request gets here. An accepted Request Control
        // leaves it on, so the target or grade that follows is still covered.
        if (regaining_ && (request.op() == kTargetRequest || request.op() == kGradeRequest)) regaining_ = false;
        if (how != End::TimedOut) setStatus(answer);  // the queue logged the time-out; no answer, no text
        if (how == End::Answered && result.kind == Kind::Unexpected) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(lastIndication_.constData());
            appWarn("erg", QStringLiteral("Control point indication [%1]")
                               .arg(QString::fromStdString(decode::hex(std::span<const std::uint8_t>(
                                   data, static_cast<std::size_t>(lastIndication_.size()))))));
        }
    }
    // A target that timed out normally settles as WriteAgain, but the same time-out on a regain
    // request settles as WhenChanged, so control isn't asked for over and over.
    if (accepted) settle(request, Outcome::Taken, {});
    else if (request.regain || regainRefused || !writtenAgain(how, result)) settle(request, Outcome::WhenChanged, answer);
    else settle(request, Outcome::WriteAgain, answer);
}

void ErgControl::retryAfterControl(Written request) {
    // Once more, with control asked for first.
    appInfo("erg", QStringLiteral("Control point request %1 refused: requesting control again")
                       .arg(QString::fromLatin1(request.bytes.left(1).toHex().toUpper())));
    request.retry = true;
    // A refused Request Control is repeated alone; putting another in front of it would ask twice.
    const bool control = request.op() != 0x00;
    // Pushed in reverse: the retry first, then the control request in front of it. The queue
    // counts as busy while it runs ended(), so neither goes out until both are in place; otherwise
    // the retry would be written before control was asked for.
    queue_->pushFront(queued(std::move(request)));
    if (control) {
        ControlPointQueue::Request controlFirst = controlRequest(true);
        controlFirst.retry = true;
        queue_->pushFront(std::move(controlFirst));
    }
}

void ErgControl::settle(const Written& request, Outcome outcome, const QString& failure) {
    if (request.op() == kGradeRequest) {
        emit gradeOutcome(outcome);
        return;
    }
    // Stops and requests for control have no outcome; their end shows in the status alone.
    if (request.op() != kTargetRequest) return;
    if (outcome == Outcome::Taken) {
        setNotApplied(false);
    } else {
        // A target ERG no longer holds (let go meanwhile) is no failure of ERG.
        if (!engaged_) return;
        setNotApplied(true);
        // The watts come from the written bytes, since `targetWatts_` may have moved on while this
        // request waited.
        appWarn("erg", QStringLiteral("Target %1 W not applied: %2").arg(targetOf(request.bytes)).arg(failure));
    }
    // Emitted after the state is updated, so a listener that asks notApplied() gets the new value.
    emit targetOutcome(outcome);
}

void ErgControl::setNotApplied(bool notApplied) {
    if (notApplied_ == notApplied) return;
    notApplied_ = notApplied;
    emit changed();
}

void ErgControl::setEngaged(bool engaged) {
    if (engaged_ == engaged) return;
    engaged_ = engaged;
    // Set directly rather than through setNotApplied(), so letting go emits one change for both.
    if (!engaged_) notApplied_ = false;
    emit changed();
}

void ErgControl::setStatus(const QString& status) {
    // A repeated text is neither logged nor signalled again.
    if (status_ == status) return;
    status_ = status;
    appInfo("erg", status_);
    emit changed();
}
