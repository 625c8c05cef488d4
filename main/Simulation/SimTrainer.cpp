/*
 * Models a bike trainer as a GATT device. The constructor fills the advertisement, services and
 * stream list, sample() turns the shared rider model into Indoor Bike Data packets, and written()
 * hands control point writes to `controlPoint_`. One flag ties three calls together: written()
 * notes that an answer is owed, acceptsWrite() consults that before the next write, and
 * delivered() clears it. The caller therefore has to ask acceptsWrite() before written() and
 * report delivered() when an answer goes out.
 */
#include "Simulation/SimTrainer.hpp"

#include <cmath>

#include "Simulation/SimPackets.hpp"
#include "Simulation/SimUuids.hpp"
#include "util/rounding.hpp"

SimTrainer::SimTrainer(DeviceId id, std::optional<QString> name, SimWorld& world)
    : SimDevice(std::move(id), std::move(name)), world_(world) {
    advertisement.localName = this->name();
    advertisement.services = {simuuids::fitnessMachine};
    rssi = -54;
    addDeviceInformation(QStringLiteral("Wahoo Fitness"), QStringLiteral("KICKR CORE"), QStringLiteral("4.2.1"),
                         QStringLiteral("1"));
    addService(simuuids::fitnessMachine,
               {
                   {BleUuid::fromShort(0x2ACC), BleProperty::Read, simpackets::Bytes().u32(0x00004402).u32(0x0000E00C).take()},
                   {simuuids::indoorBikeData, BleProperty::Notify, {}},
                   {BleUuid::fromShort(0x2AD3), BleProperty::Read | BleProperty::Notify, QByteArray::fromHex("0001")},
                   {BleUuid::fromShort(0x2AD8), BleProperty::Read, simpackets::Bytes().s16(0).s16(2000).u16(1).take()},
                   {simuuids::controlPoint, BleProperty::Write | BleProperty::Indicate, {}},
                   {simuuids::machineStatus, BleProperty::Notify, {}},
               });
    streams = {{simuuids::fitnessMachine, simuuids::indoorBikeData, 1.0}};
}

QByteArray SimTrainer::sample(const BleUuid& characteristic, double now) {
    if (characteristic != simuuids::indoorBikeData) return {};
    simpackets::IndoorBikeFields f;
    f.speedKmh = world_.bikeSpeedKmh(now);
    f.cadenceRpm = world_.cadenceRpm(now);
    f.watts = rounding::to_int<std::int16_t>(world_.watts(now));
    // Counts from the last link-up and is cut to whole seconds before conversion, so 59.9 s reads
    // as 59.
    f.elapsedSeconds = rounding::to_int<std::uint16_t>(std::trunc(std::max(0.0, now - startedAt_)));
    return simpackets::indoorBikeData(f);
}

QList<SimNotification> SimTrainer::written(const BleUuid& service, const BleUuid& characteristic,
                                           const QByteArray& value, double now) {
    if (service != simuuids::fitnessMachine || characteristic != simuuids::controlPoint || value.isEmpty()) return {};
    const std::optional<QByteArray> answer = controlPoint_.written(value, now);
    if (!answer) return {};
    // Set in either mode, so a trainer made strict while an answer is under way refuses the next
    // write at once.
    answerOwed_ = true;
    return {{simuuids::fitnessMachine, simuuids::controlPoint, *answer}};
}

bool SimTrainer::acceptsWrite(const BleUuid& service, const BleUuid& characteristic) const {
    return !(strict_ && answerOwed_ && service == simuuids::fitnessMachine && characteristic == simuuids::controlPoint);
}

void SimTrainer::delivered(const BleUuid& service, const BleUuid& characteristic) {
    if (service == simuuids::fitnessMachine && characteristic == simuuids::controlPoint) answerOwed_ = false;
}

void SimTrainer::setStrict(bool strict, double answerDelay) {
    strict_ = strict;
    answerDelay_ = strict ? answerDelay : 0.0;
}

SimNotification SimTrainer::withdrawControl() {
    controlPoint_.withdraw();
    // Only builds the status message; the caller has to send it.
    return {simuuids::fitnessMachine, simuuids::machineStatus, QByteArray(1, char(0xFF))};
}

void SimTrainer::linkChanged(bool up, double now) {
    // A trainer gives up ERG and control when its link ends.
    answerOwed_ = false;
    // Runs on link-up as well as link-down, so each connection starts from the same state.
    controlPoint_.linkEnded(now);
    if (up) startedAt_ = now;
}

void SimTrainer::offerControlPointWithoutResponseOnly() {
    for (SimService& s : services) {
        for (SimCharacteristic& c : s.characteristics) {
            if (s.uuid == simuuids::fitnessMachine && c.uuid == simuuids::controlPoint) {
                // Replaces the whole property set: writes with response are then refused, while
                // Indicate stays so that answers can still be subscribed to.
                c.properties = BleProperty::WriteWithoutResponse | BleProperty::Indicate;
            }
        }
    }
}

void SimTrainer::setNotificationsPerSecond(double rate) {
    // The negated comparison also catches NaN; infinity would give a period of zero.
    if (!(rate > 0.0) || !std::isfinite(rate)) return;
    for (Stream& s : streams) {
        if (s.characteristic == simuuids::indoorBikeData) s.periodSeconds = 1.0 / rate;
    }
}
