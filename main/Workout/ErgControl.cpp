#include "Workout/ErgControl.hpp"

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
                       const QSet<quint16>& machineData) {
    const bool otherMachine = machineData.intersects(otherMachines) ||
                              (name && name->contains(QStringLiteral("kickr run"), Qt::CaseInsensitive));
    if (otherMachine) {
        appInfo("erg", name.value_or(QStringLiteral("Machine")) + QStringLiteral(" isn't a bike trainer: not taking control"));
        return false;
    }
    if (!writable) return false;
    device_ = deviceId;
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
    emit changed();
}

void ErgControl::send(const QByteArray& bytes) {
    if (!device_) {
        setStatus(QStringLiteral("Trainer control unavailable"));
        return;
    }
    hooks_.write(bytes);
}

void ErgControl::requestControl() {
    setStatus(QStringLiteral("Requesting control…"));
    send(commandBytes(decode::encode_request_control()));
}

void ErgControl::setTargetPower(int watts) {
    setStatus(QStringLiteral("Setting target to %1 W…").arg(watts));
    if (targetWatts_ != watts) {
        targetWatts_ = watts;
        emit changed();
    }
    if (hooks_.workoutRunning && hooks_.workoutRunning() && hooks_.targetWritten) hooks_.targetWritten();
    if (device_) equipment_->control_sent(device_->toStdString(), equipment::EquipmentRole::Erg, hooks_.now());
    send(commandBytes(decode::encode_set_target_power(watts)));
}

void ErgControl::stopErg() {
    setEngaged(false);
    writeStop();
}

void ErgControl::writeStop() {
    setStatus(QStringLiteral("Stopping ERG…"));
    send(commandBytes(decode::encode_stop()));
}

void ErgControl::apply(const plan::ErgAction& action) {
    switch (action.kind) {
    case plan::ErgAction::Kind::SetTarget:
        setEngaged(true);
        setTargetPower(action.watts);
        break;
    case plan::ErgAction::Kind::Release:
        setEngaged(false);
        if (device_) {
            send(commandBytes(decode::encode_stop()));
            setStatus(QString::fromStdString(action.reason));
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

void ErgControl::answered(const QByteArray& indication, const std::optional<QString>& from) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(indication.constData());
    const std::span<const std::uint8_t> bytes(data, static_cast<std::size_t>(indication.size()));
    const decode::ControlResult result = decode::decode_control_response(bytes);
    if (const std::optional<QString> sender = from ? from : device_) {
        equipment_->control_response(sender->toStdString(), result.kind == decode::ControlResult::Kind::Success,
                                     hooks_.now());
    }
    setStatus(answerText(result));
    if (result.kind == decode::ControlResult::Kind::Unexpected) {
        appWarn("erg", QStringLiteral("Control point indication [%1]").arg(QString::fromStdString(decode::hex(bytes))));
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
