/*
 * Implements the simulated sensors and machines other than the bike trainer. Each constructor
 * fills in the advertisement, the GATT table and the streams; after that, sample() turns the state
 * of the shared SimWorld at a given time into one packet. Devices that count revolutions, distance
 * or strokes advance their counters inside sample(), so a sample is not a pure query and an extra
 * call can change what follows. Writes matter only to the treadmill, the rower and the ride units,
 * which answer them with indications.
 */
#include "Simulation/SimSensors.hpp"

#include <algorithm>
#include <cmath>

#include "Simulation/SimPackets.hpp"
#include "Simulation/SimUuids.hpp"
#include "util/rounding.hpp"

namespace {

// Returns the full UUID for a 16-bit code. It is unrelated to Bytes::u16, used further down, which
// writes a number into a packet.
BleUuid u16(std::uint16_t code) { return BleUuid::fromShort(code); }

const BleUuid kZwiftService = BleUuid::fromText(u"00000001-19CA-4651-86E5-FA29DCDD09D1");
const BleUuid kZwiftAsync = BleUuid::fromText(u"00000002-19CA-4651-86E5-FA29DCDD09D1");
const BleUuid kZwiftSyncRx = BleUuid::fromText(u"00000003-19CA-4651-86E5-FA29DCDD09D1");
const BleUuid kZwiftSyncTx = BleUuid::fromText(u"00000004-19CA-4651-86E5-FA29DCDD09D1");

// Returns the distance covered since the previous call, taking the present speed for the whole
// interval. The first call has no interval and gives 0, as does a clock that went back. Long gaps
// count as 5 s at most: at 3 m/s a pause of 12 s adds 15 m, not 36 m.
double advanceMeters(std::optional<double>& lastAt, double now, double speedMps) {
    const double dt = lastAt ? std::clamp(now - *lastAt, 0.0, 5.0) : 0.0;
    lastAt = now;
    return speedMps * dt;
}

// A machine that grants control but supports none of a bike trainer's commands.
QList<SimNotification> grantControlOnly(const BleUuid& service, const BleUuid& characteristic, const QByteArray& value) {
    // The check for an empty value has to come before value[0] is read.
    if (service != simuuids::fitnessMachine || characteristic != simuuids::controlPoint || value.isEmpty()) return {};
    const auto op = static_cast<std::uint8_t>(value[0]);
    // Op code 0x00, the request for control, is answered with 0x01 (success) and any other with
    // 0x02 (not supported). No grant is remembered, so the answer never depends on earlier
    // requests.
    return {{simuuids::fitnessMachine, simuuids::controlPoint, simpackets::controlPointAnswer(op, op == 0x00 ? 0x01 : 0x02)}};
}

std::int16_t whole16(double v) { return rounding::to_int<std::int16_t>(v); }

}  // namespace

SimHeartStrap::SimHeartStrap(DeviceId id, std::optional<QString> name, SimWorld& world)
    : SimDevice(std::move(id), std::move(name)), world_(world) {
    // The parameter `name` hides the method and has already been moved into the base class, so the
    // text must be fetched through this->name().
    advertisement.localName = this->name();
    advertisement.services = {u16(0x180D)};
    rssi = -67;
    addDeviceInformation(QStringLiteral("Garmin"), QStringLiteral("HRM-Pro"), QStringLiteral("10.10"),
                         QStringLiteral("3"), QStringLiteral("10.10"));
    addService(u16(0x180D), {{u16(0x2A37), BleProperty::Notify, {}},
                             {u16(0x2A38), BleProperty::Read, QByteArray(1, '\x01')}});
    addBattery(88);
    streams = {{u16(0x180D), u16(0x2A37), 1.0}};
}

QByteArray SimHeartStrap::sample(const BleUuid&, double now) {
    simpackets::HeartRateFields f;
    f.bpm = rounding::to_int<std::uint16_t>(world_.heartRateBpm(now));
    f.contact = true;
    // The RR interval is the length of one beat in 1/1024 s: 60 bpm gives 1024 and 120 bpm gives
    // 512. The floor of 30 bpm prevents a division by zero and limits the interval to 2048.
    f.rrInterval = rounding::to_int<std::uint16_t>(60.0 / std::max(30.0, world_.heartRateBpm(now)) * 1024.0);
    return simpackets::heartRate(f);
}

SimPowerMeter::SimPowerMeter(DeviceId id, std::optional<QString> name, SimWorld& world)
    : SimDevice(std::move(id), std::move(name)), world_(world) {
    advertisement.localName = this->name();
    advertisement.services = {u16(0x1818)};
    rssi = -71;
    addDeviceInformation(QStringLiteral("Favero Electronics"), QStringLiteral("ASSIOMA DUO"), QStringLiteral("3.20"));
    addService(u16(0x1818), {{u16(0x2A63), BleProperty::Notify, {}},
                             {u16(0x2A65), BleProperty::Read, simpackets::Bytes().u32(0x0000000C).take()},
                             {u16(0x2A5D), BleProperty::Read, QByteArray(1, '\x05')}});
    addBattery(73);
    streams = {{u16(0x1818), u16(0x2A63), 1.0}};
}

// advance() always returns a pair, so every packet carries crank data, even at a cadence of zero.
// Power and cadence are taken at the same `now`, which keeps them consistent with each other.
QByteArray SimPowerMeter::sample(const BleUuid&, double now) {
    return simpackets::cyclingPower({whole16(world_.watts(now)), crank_.advance(now, world_.cadenceRpm(now))});
}

// Keeps revolutions as a fraction between calls and reports the whole ones with the time the last
// was completed. As with distance, the first call adds nothing and a gap counts as 5 s at most.
std::pair<std::uint16_t, std::uint16_t> SimCrank::advance(double now, double rpm) {
    const double dt = lastAt_ ? std::clamp(now - *lastAt_, 0.0, 5.0) : 0.0;
    lastAt_ = now;
    const double before = revolutions_;
    revolutions_ += rpm / 60.0 * dt;
    // Only a newly completed revolution moves the event time. At 90 rpm, going from 0 revolutions
    // at 10 s to 1.5 at 11 s completes one; the remaining 0.5 took 0.5 / 1.5 s, so the event lies
    // at about 10.67 s. At zero cadence count and time both repeat, and the test of rpm also
    // guards the division.
    if (std::floor(revolutions_) > std::floor(before) && rpm > 0) {
        // The last whole revolution was completed this long ago.
        const double fraction = revolutions_ - std::floor(revolutions_);
        lastEventAt_ = now - fraction / (rpm / 60.0);
    }
    // The count wraps after 65535, as a 16-bit counter in a packet must; masking a 64-bit number
    // gives that wrap.
    const auto count = static_cast<std::uint16_t>(rounding::to_int<std::uint64_t>(std::floor(revolutions_)) & 0xFFFF);
    // In units of 1/1024 s the time wraps every 64 s: an event at 65 s is 66560, sent as 1024.
    // Receivers have to take differences modulo 65536. The lower bound keeps a negative time out
    // of the unsigned conversion.
    const auto time = static_cast<std::uint16_t>(rounding::to_int<std::uint64_t>(std::max(0.0, lastEventAt_) * 1024.0) & 0xFFFF);
    return {count, time};
}

SimCadenceSensor::SimCadenceSensor(DeviceId id, std::optional<QString> name, SimWorld& world)
    : SimDevice(std::move(id), std::move(name)), world_(world) {
    advertisement.localName = this->name();
    advertisement.services = {u16(0x1816)};
    rssi = -74;
    addDeviceInformation(QStringLiteral("Wahoo Fitness"), QStringLiteral("RPM Cadence"), QStringLiteral("1.4.0"));
    addService(u16(0x1816), {{u16(0x2A5B), BleProperty::Notify, {}},
                             {u16(0x2A5C), BleProperty::Read, simpackets::Bytes().u16(0x0002).take()}});
    addBattery(64);
    streams = {{u16(0x1816), u16(0x2A5B), 1.0}};
}

QByteArray SimCadenceSensor::sample(const BleUuid&, double now) {
    // The first member is the wheel data; leaving it empty makes this a cadence-only packet.
    return simpackets::csc({std::nullopt, crank_.advance(now, world_.cadenceRpm(now))});
}

SimFootpod::SimFootpod(DeviceId id, std::optional<QString> name, SimWorld& world)
    : SimDevice(std::move(id), std::move(name)), world_(world) {
    advertisement.localName = this->name();
    advertisement.services = {u16(0x1814)};
    rssi = -69;
    addDeviceInformation(QStringLiteral("Stryd"), QStringLiteral("Stryd Footpod"), QStringLiteral("2.1.17"));
    addService(u16(0x1814), {{u16(0x2A53), BleProperty::Notify, {}},
                             {u16(0x2A54), BleProperty::Read, simpackets::Bytes().u16(0x0003).take()}});
    addBattery(91);
    streams = {{u16(0x1814), u16(0x2A53), 1.0}};
}

QByteArray SimFootpod::sample(const BleUuid&, double now) {
    const double speed = world_.runSpeedMps(now);
    // The distance is advanced before the packet is filled, so the total includes the interval
    // that ends at `now`.
    meters_ += advanceMeters(lastAt_, now, speed);
    simpackets::RscFields f;
    f.speedMps = speed;
    f.cadenceSpm = rounding::to_int<std::uint8_t>(world_.runCadenceSpm(now));
    // The stride is constant and does not follow speed or cadence, so these three need not agree
    // with one another.
    f.strideCm = 103;
    f.totalMeters = meters_;
    f.running = speed > 0;
    return simpackets::rsc(f);
}

SimTreadmill::SimTreadmill(DeviceId id, std::optional<QString> name, SimWorld& world)
    : SimDevice(std::move(id), std::move(name)), world_(world) {
    advertisement.localName = this->name();
    advertisement.services = {simuuids::fitnessMachine};
    rssi = -58;
    addDeviceInformation(QStringLiteral("Horizon Fitness"), QStringLiteral("T202"), QStringLiteral("1.8"));
    // The two range characteristics hold minimum, maximum and step in the units of the data
    // packet. Speed runs from 0.8 to 20 km/h in steps of 0.1, and incline from 0 to 15 % in steps
    // of 0.5. The control point has to be listed here for the central to find it and write to it.
    addService(simuuids::fitnessMachine,
               {
                   {u16(0x2ACC), BleProperty::Read, simpackets::Bytes().u32(0x0000140D).u32(0x00000003).take()},
                   {u16(0x2ACD), BleProperty::Notify, {}},
                   {u16(0x2AD4), BleProperty::Read, simpackets::Bytes().u16(80).u16(2000).u16(10).take()},
                   {u16(0x2AD5), BleProperty::Read, simpackets::Bytes().s16(0).s16(150).u16(5).take()},
                   {simuuids::controlPoint, BleProperty::Write | BleProperty::Indicate, {}},
                   {u16(0x2ADA), BleProperty::Notify, {}},
               });
    streams = {{simuuids::fitnessMachine, u16(0x2ACD), 1.0}};
}

QByteArray SimTreadmill::sample(const BleUuid&, double now) {
    const double speed = world_.runSpeedMps(now);
    meters_ += advanceMeters(lastAt_, now, speed);
    simpackets::TreadmillFields f;
    // The world's speed is in m/s, so 3 m/s becomes 10.8 km/h, sent as 1080.
    f.speedKmh = speed * 3.6;
    // Only the packet gets whole metres; the fraction stays in meters_, so slow movement still
    // adds up over several samples.
    f.totalMeters = rounding::to_int<std::uint32_t>(std::floor(meters_));
    f.inclinePercent = 1.0;
    return simpackets::treadmillData(f);
}

QList<SimNotification> SimTreadmill::written(const BleUuid& service, const BleUuid& characteristic,
                                             const QByteArray& value, double) {
    // Control can be granted, but no command alters the belt: speed keeps coming from the world
    // and the incline stays at 1 %.
    return grantControlOnly(service, characteristic, value);
}

SimRower::SimRower(DeviceId id, std::optional<QString> name, SimWorld& world)
    : SimDevice(std::move(id), std::move(name)), world_(world) {
    advertisement.localName = this->name();
    advertisement.services = {simuuids::fitnessMachine};
    rssi = -63;
    addDeviceInformation(QStringLiteral("WaterRower"), QStringLiteral("S4 Monitor"), QStringLiteral("2.0"));
    addService(simuuids::fitnessMachine,
               {
                   {u16(0x2ACC), BleProperty::Read, simpackets::Bytes().u32(0x00004226).u32(0x00000000).take()},
                   {u16(0x2AD1), BleProperty::Notify, {}},
                   {simuuids::controlPoint, BleProperty::Write | BleProperty::Indicate, {}},
                   {u16(0x2ADA), BleProperty::Notify, {}},
               });
    streams = {{simuuids::fitnessMachine, u16(0x2AD1), 1.0}};
}

QByteArray SimRower::sample(const BleUuid&, double now) {
    // Counts one stroke per sample, whatever the time between samples, and wraps from 65535 to 0.
    strokes_ = static_cast<std::uint16_t>(strokes_ + 1);
    // Distance is computed from the clock at 3.5 m per second, so 10 s gives 35 m, and unlike the
    // treadmill's it does not depend on earlier samples. The mask fits it into the packet's 24
    // bits. Power is nine tenths of the world's, so 200 W is sent as 180 W.
    return simpackets::rowerData(26.0, strokes_, rounding::to_int<std::uint32_t>(std::floor(std::max(0.0, now) * 3.5)) & 0xFFFFFF,
                                 whole16(world_.watts(now) * 0.9));
}

QList<SimNotification> SimRower::written(const BleUuid& service, const BleUuid& characteristic,
                                         const QByteArray& value, double) {
    return grantControlOnly(service, characteristic, value);
}

SimZwiftRide::SimZwiftRide(DeviceId id, std::optional<QString> name, Side side)
    : SimDevice(std::move(id), std::move(name)), side_(side) {
    advertisement.localName = this->name();
    // The left unit carries the service in its advertisement, the right one in the overflow list.
    if (side == Side::Left) advertisement.services = {u16(0xFC82)};
    else advertisement.overflowServices = {u16(0xFC82)};
    rssi = side == Side::Left ? -61 : -66;
    addDeviceInformation(QStringLiteral("Zwift"), QStringLiteral("Zwift Ride"), QStringLiteral("1.1.0"));
    // Each characteristic has one direction: the central writes its greeting to kZwiftSyncRx, the
    // unit answers on kZwiftSyncTx, and button states and keep-alives go out on kZwiftAsync.
    addService(kZwiftService, {{kZwiftAsync, BleProperty::Notify, {}},
                               {kZwiftSyncRx, BleProperty::WriteWithoutResponse, {}},
                               {kZwiftSyncTx, BleProperty::Indicate, {}}});
    addBattery(side == Side::Left ? 80 : 77);
    streams = {{kZwiftService, kZwiftAsync, 5.0}};
}

// The stream carries only keep-alives. Button states are made by press() and have to be sent
// separately.
QByteArray SimZwiftRide::sample(const BleUuid&, double) { return simpackets::zwiftRideKeepAlive(); }

QList<SimNotification> SimZwiftRide::written(const BleUuid& service, const BleUuid& characteristic,
                                             const QByteArray& value, double) {
    if (service != kZwiftService || characteristic != kZwiftSyncRx) return {};
    // The comparison covers the whole value, so a greeting with extra bytes gets no answer and
    // leaves handshake_ as it was.
    if (value != QByteArrayLiteral("RideOn")) return {};
    handshake_ = true;
    // The answer repeats the greeting and adds two bytes, eight in all.
    return {{kZwiftService, kZwiftSyncTx, QByteArrayLiteral("RideOn\x01\x03")}};
}

// Only builds the notification; sending it is up to the caller. It does not look at handshake_, so
// a press can be made before the greeting. heldBits is the complete set of held buttons, so a
// release is a further call without that bit.
SimNotification SimZwiftRide::press(std::uint32_t heldBits, std::optional<std::pair<int, int>> paddle) const {
    return {kZwiftService, kZwiftAsync, simpackets::zwiftRideButtons(heldBits, paddle)};
}

// Has no world and sets up no streams, so it sends nothing on a timer even though its report
// characteristic can notify. A read of that report gives eight zero bytes.
SimKeyboard::SimKeyboard(DeviceId id, std::optional<QString> name) : SimDevice(std::move(id), std::move(name)) {
    advertisement.localName = this->name();
    advertisement.services = {u16(0x1812)};
    rssi = -48;
    addDeviceInformation(QStringLiteral("Logitech"), QStringLiteral("K380"), QStringLiteral("4.0"));
    addService(u16(0x1812), {{u16(0x2A4D), BleProperty::Read | BleProperty::Notify, QByteArray(8, '\0')}});
    addBattery(55);
}
