#include "Simulation/SimTrainer.hpp"

#include <cmath>

#include "Simulation/SimPackets.hpp"

namespace {

const BleUuid kFitnessMachine = BleUuid::fromShort(0x1826);
const BleUuid kIndoorBikeData = BleUuid::fromShort(0x2AD2);
const BleUuid kControlPoint = BleUuid::fromShort(0x2AD9);

// Fitness Machine control point op codes and result codes.
enum : std::uint8_t {
    kRequestControl = 0x00,
    kReset = 0x01,
    kSetTargetPower = 0x05,
    kStartOrResume = 0x07,
    kStopOrPause = 0x08,
    kSetSimulation = 0x11,
};
enum : std::uint8_t { kSuccess = 0x01, kNotSupported = 0x02, kInvalidParameter = 0x03, kNotPermitted = 0x05 };

std::int16_t s16At(const QByteArray& b, int at) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

}  // namespace

SimTrainer::SimTrainer(DeviceId id, std::optional<QString> name, SimWorld& world)
    : SimDevice(std::move(id), std::move(name)), world_(world) {
    advertisement.localName = this->name();
    advertisement.services = {kFitnessMachine};
    rssi = -54;
    addDeviceInformation(QStringLiteral("Wahoo Fitness"), QStringLiteral("KICKR CORE"), QStringLiteral("4.2.1"),
                         QStringLiteral("1"));
    addService(kFitnessMachine,
               {
                   {BleUuid::fromShort(0x2ACC), BleProperty::Read, simpackets::Bytes().u32(0x00004402).u32(0x0000E00C).take()},
                   {kIndoorBikeData, BleProperty::Notify, {}},
                   {BleUuid::fromShort(0x2AD3), BleProperty::Read | BleProperty::Notify, QByteArray::fromHex("0001")},
                   {BleUuid::fromShort(0x2AD8), BleProperty::Read, simpackets::Bytes().s16(0).s16(2000).u16(1).take()},
                   {kControlPoint, BleProperty::Write | BleProperty::Indicate, {}},
                   {BleUuid::fromShort(0x2ADA), BleProperty::Notify, {}},
               });
    streams = {{kFitnessMachine, kIndoorBikeData, 1.0}};
}

QByteArray SimTrainer::sample(const BleUuid& characteristic, double now) {
    if (characteristic != kIndoorBikeData) return {};
    simpackets::IndoorBikeFields f;
    f.speedKmh = world_.bikeSpeedKmh(now);
    f.cadenceRpm = world_.cadenceRpm(now);
    f.watts = static_cast<std::int16_t>(std::lround(world_.watts(now)));
    f.elapsedSeconds = static_cast<std::uint16_t>(std::max(0.0, now - startedAt_));
    return simpackets::indoorBikeData(f);
}

std::uint8_t SimTrainer::answer(const QByteArray& request, double now) {
    const auto op = static_cast<std::uint8_t>(request[0]);
    const bool controlled = controlGranted_;
    switch (op) {
    case kRequestControl:
        if (request.size() != 1) return kInvalidParameter;
        controlGranted_ = true;
        return kSuccess;
    case kReset:
        if (!controlled) return kNotPermitted;
        controlGranted_ = false;
        world_.setErgTarget(std::nullopt, now);
        return kSuccess;
    case kSetTargetPower:
        if (request.size() != 3) return kInvalidParameter;
        if (!controlled) return kNotPermitted;
        world_.setErgTarget(s16At(request, 1), now);
        return kSuccess;
    case kSetSimulation:
        if (request.size() != 7) return kInvalidParameter;
        if (!controlled) return kNotPermitted;
        world_.setErgTarget(std::nullopt, now);
        world_.setGradePercent(s16At(request, 3) / 100.0, now);
        return kSuccess;
    case kStartOrResume:
        if (!controlled) return kNotPermitted;
        return kSuccess;
    case kStopOrPause:
        if (request.size() != 2) return kInvalidParameter;
        if (!controlled) return kNotPermitted;
        world_.setErgTarget(std::nullopt, now);
        return kSuccess;
    default:
        return kNotSupported;
    }
}

QList<SimNotification> SimTrainer::written(const BleUuid& service, const BleUuid& characteristic,
                                           const QByteArray& value, double now) {
    if (service != kFitnessMachine || characteristic != kControlPoint || value.isEmpty()) return {};
    const std::uint8_t result = answer(value, now);
    return {{kFitnessMachine, kControlPoint,
             simpackets::controlPointAnswer(static_cast<std::uint8_t>(value[0]), result)}};
}

void SimTrainer::linkChanged(bool up, double now) {
    // A trainer gives up ERG and control when its link ends.
    controlGranted_ = false;
    if (world_.ergTarget()) world_.setErgTarget(std::nullopt, now);
    if (up) startedAt_ = now;
}
