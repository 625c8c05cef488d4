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

}  // namespace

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

ErgControl::ErgControl(Hooks hooks, std::shared_ptr<equipment::EquipmentLog> equipment, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), equipment_(std::move(equipment)) {}

bool ErgControl::adopt(const QString& deviceId, const std::optional<QString>& name, bool writable,
                       const QSet<quint16>& machineData, std::shared_ptr<ControlPointQueue> queue) {
    const bool otherMachine = machineData.intersects(otherMachines) ||
                              (name && name->contains(QStringLiteral("kickr run"), Qt::CaseInsensitive));
    if (otherMachine) {
        appInfo("erg", name.value_or(QStringLiteral("Machine")) + QStringLiteral(" isn't a bike trainer: not taking control"));
        return false;
    }
    if (!writable) return false;
    device_ = deviceId;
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
    setEngaged(false);
    if (!device_) return;
    device_.reset();
    queue_.reset();
    regaining_ = false;
    emit changed();
}

ControlPointQueue::Request ErgControl::request(const QByteArray& bytes, std::function<void()> sent) {
    ControlPointQueue::Request r;
    r.bytes = bytes;
    r.retry = regaining_;
    // The callbacks act only while this control point is still the adopted one.
    const QPointer<ErgControl> self(this);
    const ControlPointQueue* owner = queue_.get();
    r.sent = [self, owner, sent = std::move(sent)] {
        if (self && self->queue_.get() == owner && sent) sent();
    };
    r.ended = [self, owner, bytes, retry = r.retry, sentCopy = r.sent](ControlPointQueue::End how,
                                                                      const decode::ControlResult& result) {
        if (!self || self->queue_.get() != owner) return;
        ControlPointQueue::Request done;
        done.bytes = bytes;
        done.retry = retry;
        done.sent = sentCopy;
        self->ended(done, how, result);
    };
    return r;
}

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
    if (!queue_) setStatus(QStringLiteral("Requesting control…"));
    send(controlRequest(true));
}

void ErgControl::setTargetPower(int watts) {
    const QString text = QStringLiteral("Setting target to %1 W…").arg(watts);
    if (targetWatts_ != watts) {
        targetWatts_ = watts;
        emit changed();
    }
    if (!queue_) setStatus(text);
    send(request(commandBytes(decode::encode_set_target_power(watts)), [this, text] {
        setStatus(text);
        if (hooks_.workoutRunning && hooks_.workoutRunning() && hooks_.targetWritten) hooks_.targetWritten();
        if (device_) equipment_->control_sent(device_->toStdString(), equipment::EquipmentRole::Erg, hooks_.now());
    }));
}

void ErgControl::setGrade(double gradePercent, bool requestControlFirst, bool counted) {
    if (!queue_) return;
    if (requestControlFirst) send(controlRequest(false));
    send(request(commandBytes(decode::encode_set_simulation(gradePercent)), [this, counted] {
        if (!counted) return;
        if (hooks_.gradeWritten) hooks_.gradeWritten();
        if (device_) equipment_->control_sent(device_->toStdString(), equipment::EquipmentRole::Gearing, hooks_.now());
    }));
}

void ErgControl::stopErg(const QString& text) {
    setEngaged(false);
    if (!queue_) {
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
    stop.sent = [shown = stop.sent, written = std::move(written)] {
        shown();
        if (written) written();
    };
    queue_->dropQueued();
    queue_->push(std::move(stop));
    queue_->close();
}

void ErgControl::apply(const plan::ErgAction& action) {
    switch (action.kind) {
    case plan::ErgAction::Kind::SetTarget:
        setEngaged(true);
        setTargetPower(action.watts);
        break;
    case plan::ErgAction::Kind::Release:
        setEngaged(false);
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
    requestControl();
    setEngaged(true);
    setTargetPower(targetWatts_);
}

void ErgControl::adjustManual(int delta) {
    if (!engaged_) return;
    const long long sum = static_cast<long long>(targetWatts_) + delta;
    setTargetPower(static_cast<int>(std::clamp<long long>(sum, 0, std::numeric_limits<int>::max())));
}

void ErgControl::beginRegain() { regaining_ = true; }

void ErgControl::answered(const QByteArray& indication) {
    if (!queue_) return;
    const auto* data = reinterpret_cast<const std::uint8_t*>(indication.constData());
    const decode::ControlResponse response =
        decode::decode_control_answer(std::span<const std::uint8_t>(data, static_cast<std::size_t>(indication.size())));
    lastIndication_ = indication;
    queue_->answered(response.request_op, response.result);
}

void ErgControl::writeCompleted(bool failed) {
    if (queue_ && failed) queue_->writeFailed();
}

void ErgControl::ended(const ControlPointQueue::Request& request, ControlPointQueue::End how,
                       const decode::ControlResult& result) {
    using End = ControlPointQueue::End;
    using Kind = decode::ControlResult::Kind;
    if (how == End::TimedOut) return;  // the queue logged it; no answer, no text
    const bool accepted = how == End::Answered && result.kind == Kind::Success;
    if (how == End::Answered && device_) equipment_->control_response(device_->toStdString(), accepted, hooks_.now());
    const bool refused = how == End::WriteFailed || result.kind == Kind::ControlNotPermitted;
    if (refused && !request.retry) {
        // Once more, with control asked for first.
        appInfo("erg", QStringLiteral("Control point request %1 refused: requesting control again")
                           .arg(QString::fromLatin1(request.bytes.left(1).toHex().toUpper())));
        ControlPointQueue::Request again = request;
        again.retry = true;
        const QPointer<ErgControl> self(this);
        const ControlPointQueue* owner = queue_.get();
        again.ended = [self, owner, again](End how, const decode::ControlResult& result) {
            if (self && self->queue_.get() == owner) self->ended(again, how, result);
        };
        queue_->pushFront(again);
        if (request.op() != 0x00) {
            ControlPointQueue::Request control = controlRequest(true);
            control.retry = true;
            queue_->pushFront(std::move(control));
        }
        return;
    }
    if (regaining_ && !accepted) {
        regaining_ = false;
        setStatus(notPermittedText());
        return;
    }
    if (regaining_ && (request.op() == 0x05 || request.op() == 0x11)) regaining_ = false;
    setStatus(how == End::WriteFailed ? answerText(decode::ControlResult::of(Kind::OperationFailed)) : answerText(result));
    if (how == End::Answered && result.kind == Kind::Unexpected) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(lastIndication_.constData());
        appWarn("erg", QStringLiteral("Control point indication [%1]")
                           .arg(QString::fromStdString(decode::hex(std::span<const std::uint8_t>(
                               data, static_cast<std::size_t>(lastIndication_.size()))))));
    }
}

void ErgControl::setEngaged(bool engaged) {
    if (engaged_ == engaged) return;
    engaged_ = engaged;
    emit changed();
}

void ErgControl::setStatus(const QString& status) {
    if (status_ == status) return;
    status_ = status;
    appInfo("erg", status_);
    emit changed();
}
