// Fitness Machine Service Indoor Bike Data and Treadmill Data.
#include "decode/measurements.hpp"
#include "decode/packet_reader.hpp"
#include "decode/rejection.hpp"

namespace decode {
namespace {

bool bit(std::uint16_t flags, int n) { return (flags >> n) & 1U; }

// 0.01 km/h to m/s, divided in that order.
double speed_from_raw(std::uint16_t raw) { return raw / 100.0 / 3.6; }

}  // namespace

Result<IndoorBikeData, DecodeError> decode_indoor_bike_data(Packet packet) {
    PacketReader in(packet);
    IndoorBikeData out;
    out.flags = in.u16("flags");
    const std::uint16_t flags = out.flags;
    if (!bit(flags, 0)) out.speed_mps = speed_from_raw(in.u16("speed"));  // bit 0 means "more data": no speed
    if (bit(flags, 1)) in.skip_checked(2, "average speed");
    if (bit(flags, 2)) out.cadence_rpm = in.u16("cadence") * 0.5;
    if (bit(flags, 3)) in.skip_checked(2, "average cadence");
    if (bit(flags, 4)) out.distance_meters = in.u24("total distance");
    if (bit(flags, 5)) in.skip_checked(2, "resistance level");
    if (bit(flags, 6)) out.power_watts = in.s16("power");
    if (bit(flags, 7)) in.skip_checked(2, "average power");
    if (bit(flags, 9)) {
        if (bit(flags, 8)) in.skip(5);  // total, per-hour and per-minute expended energy
        out.heart_rate_bpm = in.u8("heart rate");
    }
    if (in.failed()) return rejected(INDOOR_BIKE_PACKET, packet, in.error());
    return out;
}

Result<TreadmillData, DecodeError> decode_treadmill_data(Packet packet) {
    PacketReader in(packet);
    TreadmillData out;
    out.flags = in.u16("flags");
    const std::uint16_t flags = out.flags;
    if (!bit(flags, 0)) out.speed_mps = speed_from_raw(in.u16("speed"));
    if (bit(flags, 1)) in.skip_checked(2, "average speed");
    if (bit(flags, 2)) out.distance_meters = in.u24("total distance");
    if (bit(flags, 3)) {
        out.incline_percent = in.s16("inclination") / 10.0;
        in.skip(2);  // ramp angle setting
    }
    if (bit(flags, 4)) in.skip(4);  // elevation gain
    if (bit(flags, 5)) in.skip(1);  // instantaneous pace
    if (bit(flags, 6)) in.skip(1);  // average pace
    if (bit(flags, 7)) in.skip(5);  // expended energy
    if (bit(flags, 8)) out.heart_rate_bpm = in.u8("heart rate");
    if (bit(flags, 9)) in.skip(1);   // metabolic equivalent
    if (bit(flags, 10)) in.skip(2);  // elapsed time
    if (bit(flags, 11)) in.skip(2);  // remaining time
    if (bit(flags, 12)) {
        in.require(4, "power output");  // force on belt, then power output
        in.skip(2);
        out.power_watts = in.s16("power output");
    }
    if (bit(flags, 13)) in.skip_checked(2, "average power");
    if (bit(flags, 14)) in.skip_checked(2, "resistance level");
    if (in.failed()) return rejected(TREADMILL_PACKET, packet, in.error());
    return out;
}

}  // namespace decode
