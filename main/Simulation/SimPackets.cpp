/*
 * Turns plain field values into the bytes a simulated device would send. The measurement builders
 * write flags first and then the optional fields in a fixed order, because a receiver works out
 * each field's offset from the flags alone. Flags and fields must therefore be changed together.
 * Bytes provides the little-endian writing, while the button messages use varints instead.
 */
#include "Simulation/SimPackets.hpp"

#include <algorithm>

#include "util/rounding.hpp"

namespace simpackets {

namespace {

// Converts a physical value to a count of the packet's unit: 30 km/h in units of 0.01 becomes
// 3000.
template <typename T>
T scaled(double value, double unit) {
    return rounding::to_int<T>(value / unit);
}

// Writes seven bits per byte, lowest first, with the top bit set on all but the last byte: 300
// becomes AC 02. Zero still takes one byte.
void varint(QByteArray& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.append(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.append(static_cast<char>(value));
}

}  // namespace

Bytes& Bytes::u8(std::uint8_t v) {
    data_.append(static_cast<char>(v));
    return *this;
}

Bytes& Bytes::u16(std::uint16_t v) {
    return u8(static_cast<std::uint8_t>(v & 0xFF)).u8(static_cast<std::uint8_t>(v >> 8));
}

// Bits 24 to 31 are dropped, so a value of 16777216 would be written as 0.
Bytes& Bytes::u24(std::uint32_t v) {
    return u8(static_cast<std::uint8_t>(v & 0xFF)).u8(static_cast<std::uint8_t>((v >> 8) & 0xFF)).u8(static_cast<std::uint8_t>((v >> 16) & 0xFF));
}

Bytes& Bytes::u32(std::uint32_t v) {
    return u16(static_cast<std::uint16_t>(v & 0xFFFF)).u16(static_cast<std::uint16_t>(v >> 16));
}

QByteArray heartRate(const HeartRateFields& f) {
    std::uint8_t flags = 0;
    if (f.wide) flags |= 0x01;
    // Three cases: an absent contact sets neither bit, false gives 0x04 (supported, not detected),
    // and true gives 0x06.
    if (f.contact) flags |= static_cast<std::uint8_t>(0x04 | (*f.contact ? 0x02 : 0x00));
    if (f.rrInterval) flags |= 0x10;
    Bytes b;
    b.u8(flags);
    // The narrow form is capped, since a plain cast would turn 300 into 44; here it is sent as
    // 255.
    if (f.wide) b.u16(f.bpm);
    else b.u8(static_cast<std::uint8_t>(std::min<std::uint16_t>(f.bpm, 255)));
    if (f.rrInterval) b.u16(*f.rrInterval);
    return b.take();
}

QByteArray cyclingPower(const CyclingPowerFields& f) {
    Bytes b;
    b.u16(f.crank ? 0x0020 : 0x0000).s16(f.watts);
    if (f.crank) b.u16(f.crank->first).u16(f.crank->second);
    return b.take();
}

QByteArray csc(const CscFields& f) {
    Bytes b;
    // Crank data alone gives flags 0x02 and a packet of five bytes. When both are present the
    // wheel data must come first.
    b.u8(static_cast<std::uint8_t>((f.wheel ? 0x01 : 0x00) | (f.crank ? 0x02 : 0x00)));
    if (f.wheel) b.u32(f.wheel->first).u16(f.wheel->second);
    if (f.crank) b.u16(f.crank->first).u16(f.crank->second);
    return b.take();
}

QByteArray rsc(const RscFields& f) {
    std::uint8_t flags = 0;
    if (f.strideCm) flags |= 0x01;
    if (f.totalMeters) flags |= 0x02;
    if (f.running) flags |= 0x04;
    Bytes b;
    // Speed counts 1/256 m/s, so 3 m/s is sent as 768.
    b.u8(flags).u16(scaled<std::uint16_t>(f.speedMps, 1.0 / 256.0)).u8(f.cadenceSpm);
    if (f.strideCm) b.u16(*f.strideCm);
    if (f.totalMeters) b.u32(scaled<std::uint32_t>(*f.totalMeters, 0.1));
    return b.take();
}

QByteArray indoorBikeData(const IndoorBikeFields& f) {
    std::uint16_t flags = 0;
    // Bit 0 works the other way round from the rest: it is set when speed is missing. A speed of
    // 30 km/h with 200 W gives flags 0x0040 and the bytes 40 00 B8 0B C8 00.
    if (!f.speedKmh) flags |= 0x0001;
    if (f.cadenceRpm) flags |= 0x0004;
    if (f.totalMeters) flags |= 0x0010;
    if (f.resistance) flags |= 0x0020;
    if (f.watts) flags |= 0x0040;
    if (f.expendedEnergy) flags |= 0x0100;
    if (f.heartRate) flags |= 0x0200;
    if (f.elapsedSeconds) flags |= 0x0800;
    Bytes b;
    b.u16(flags);
    if (f.speedKmh) b.u16(scaled<std::uint16_t>(*f.speedKmh, 0.01));
    if (f.cadenceRpm) b.u16(scaled<std::uint16_t>(*f.cadenceRpm, 0.5));
    if (f.totalMeters) b.u24(*f.totalMeters);
    if (f.resistance) b.s16(*f.resistance);
    if (f.watts) b.s16(*f.watts);
    // Five zero bytes stand for the energy fields; their purpose in the packet is to put heart
    // rate and elapsed time at the right offset.
    if (f.expendedEnergy) b.u16(0).u16(0).u8(0);
    if (f.heartRate) b.u8(*f.heartRate);
    if (f.elapsedSeconds) b.u16(*f.elapsedSeconds);
    return b.take();
}

// The flag bits differ from those of the bike packet, so they can't be shared. Incline and power
// each bring a second field under the same bit, the ramp angle after the incline and the belt
// force before the power; both are sent as zero to keep the length right.
QByteArray treadmillData(const TreadmillFields& f) {
    std::uint16_t flags = 0;
    if (!f.speedKmh) flags |= 0x0001;
    if (f.totalMeters) flags |= 0x0004;
    if (f.inclinePercent) flags |= 0x0008;
    if (f.heartRate) flags |= 0x0100;
    if (f.elapsedSeconds) flags |= 0x0400;
    if (f.watts) flags |= 0x1000;
    Bytes b;
    b.u16(flags);
    if (f.speedKmh) b.u16(scaled<std::uint16_t>(*f.speedKmh, 0.01));
    if (f.totalMeters) b.u24(*f.totalMeters);
    if (f.inclinePercent) b.s16(scaled<std::int16_t>(*f.inclinePercent, 0.1)).s16(0);
    if (f.heartRate) b.u8(*f.heartRate);
    if (f.elapsedSeconds) b.u16(*f.elapsedSeconds);
    if (f.watts) b.s16(0).s16(*f.watts);
    return b.take();
}

QByteArray rowerData(double strokesPerMinute, std::uint16_t strokes, std::uint32_t meters, std::int16_t watts) {
    Bytes b;
    // Bit 0 stays clear, which announces stroke rate and count. A rate of 26 is sent as 52, and
    // the packet is 10 bytes long.
    b.u16(0x0004 | 0x0020).u8(scaled<std::uint8_t>(strokesPerMinute, 0.5)).u16(strokes).u24(meters).s16(watts);
    return b.take();
}

QByteArray controlPointAnswer(std::uint8_t requestOpCode, std::uint8_t result) {
    return Bytes().u8(0x80).u8(requestOpCode).u8(result).take();
}

QByteArray machineStatus(std::uint8_t opCode, const QByteArray& parameter) {
    QByteArray out = Bytes().u8(opCode).take();
    out.append(parameter);
    return out;
}

QByteArray zwiftRideButtons(std::uint32_t heldBits, std::optional<std::pair<int, int>> paddle) {
    QByteArray out;
    out.append(static_cast<char>(0x23));
    out.append(static_cast<char>(0x08));  // field 1, varint
    // Inverting makes held buttons read as 0, and the mask keeps 16 of them. Nothing held gives
    // 0xFFFF, written FF FF 03; holding bit 0 gives 0xFFFE, written FE FF 03.
    varint(out, (~heldBits) & 0xFFFFu);
    if (paddle) {
        // The entry is built apart because its length has to be written before its content.
        QByteArray entry;
        entry.append(static_cast<char>(0x08));  // field 1: location
        varint(entry, static_cast<std::uint64_t>(paddle->first));
        entry.append(static_cast<char>(0x10));  // field 2: zigzag value
        const std::int32_t v = paddle->second;
        // Zigzag keeps small negative values short: -100 becomes 199 and 100 becomes 200, two
        // bytes each. Without it a negative number would be sign-extended to 64 bits and take ten
        // bytes.
        varint(entry, static_cast<std::uint32_t>((static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31)));
        out.append(static_cast<char>(0x1A));  // field 3, length-delimited
        varint(out, static_cast<std::uint64_t>(entry.size()));
        out.append(entry);
    }
    return out;
}

QByteArray zwiftRideKeepAlive() {
    QByteArray out;
    out.append(static_cast<char>(0x19));
    out.append(static_cast<char>(0x08));
    out.append(static_cast<char>(0x00));
    return out;
}

}  // namespace simpackets
