// Heart Rate, Cycling Power and RSC Measurements.
#include "decode/measurements.hpp"
#include "decode/packet_reader.hpp"
#include "decode/rejection.hpp"

namespace decode {

Result<HeartRate, DecodeError> decode_heart_rate(Packet packet) {
    PacketReader in(packet);
    const std::uint8_t flags = in.u8("flags");
    const bool wide = (flags & 0x01) != 0;
    // Flag bit 0 selects a 16-bit rate, low byte first: 01 2C 01 gives 300 bpm.
    const double rate = wide ? in.u16("heart rate") : in.u8("heart rate");
    if (in.failed()) return rejected(HEART_RATE_PACKET, packet, in.error());

    const bool contact_supported = (flags & 0x04) != 0;
    const bool contact_detected = (flags & 0x02) != 0;
    // A sensor that can detect skin contact but reports none gives 0 bpm: flags 0x04 zero the
    // rate, while 0x06 keeps it. Without contact support (0x00) the rate is kept too.
    return HeartRate{flags, contact_supported && !contact_detected ? 0.0 : rate};
}

Result<CyclingPower, DecodeError> decode_cycling_power(Packet packet) {
    PacketReader in(packet);
    const std::uint16_t flags = in.u16("flags");
    // The value is signed, so FF FF reads as -1 W. Fields after it are not read.
    const double watts = in.s16("instantaneous power");
    if (in.failed()) return rejected(CYCLING_POWER_PACKET, packet, in.error());
    return CyclingPower{flags, watts};
}

Result<RunningSpeedCadence, DecodeError> decode_running_speed_cadence(Packet packet) {
    PacketReader in(packet);
    RunningSpeedCadence out;
    out.flags = in.u8("flags");
    // The raw speed counts 1/256 m/s: 640 gives 2.5 m/s.
    out.speed_mps = in.u16("speed") / 256.0;
    out.cadence_spm = in.u8("cadence");
    // The stride length must be stepped over even though it is unused, or the distance would be
    // read from its bytes.
    if (out.flags & 0x01) in.skip_checked(2, "stride length");
    if (out.flags & 0x02) {
        const double decimetres = in.u32("total distance");
        out.distance_meters = decimetres / 10.0;
    }
    if (in.failed()) return rejected(RUNNING_PACKET, packet, in.error());
    return out;
}

}  // namespace decode
