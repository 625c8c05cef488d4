// CSC Measurement: the crank cadence derived from two successive crank events of the same sensor.
#include "decode/measurements.hpp"
#include "decode/packet_reader.hpp"
#include "decode/rejection.hpp"

namespace decode {
namespace {

constexpr double EVENT_TICKS_PER_SECOND = 1024.0;
// A rate above this comes from a counter glitch or from a pause longer than the event time's 64 s wrap,
// which the counters cannot tell apart from a short interval; it is reported as "no rate".
constexpr double MAX_PLAUSIBLE_RPM = 250.0;

// 0 when there is no earlier event to compare with or no new crank event since it.
double crank_rate(CrankHistory& history, std::uint16_t revolutions, std::uint16_t event_time) {
    double rpm = 0;
    if (history.revolutions) {
        // Both counters wrap at 16 bits; unsigned 16-bit differences are correct across one wrap.
        const auto turns = static_cast<std::uint16_t>(revolutions - *history.revolutions);
        const auto ticks = static_cast<std::uint16_t>(event_time - history.event_time);
        if (ticks == 0) return 0;  // the same event repeated: the sensor saw no new crank revolution
        rpm = turns * 60.0 * EVENT_TICKS_PER_SECOND / ticks;
        if (rpm > MAX_PLAUSIBLE_RPM) rpm = 0;
    }
    history.revolutions = revolutions;
    history.event_time = event_time;
    return rpm;
}

}  // namespace

Result<CadenceData, DecodeError> decode_cycling_cadence(Packet packet, CrankHistory& history) {
    PacketReader in(packet);
    CadenceData out;
    out.flags = in.u8("flags");
    if (out.flags & 0x01) in.skip(6);  // cumulative wheel revolutions and last wheel event time
    if (out.flags & 0x02) {
        const std::uint16_t revolutions = in.u16("crank revolutions");
        if (in.failed()) return rejected(CADENCE_PACKET, packet, in.error());
        // The event time is read only when the packet holds it; without it no rate can be formed.
        out.cadence_rpm = in.has(2) ? crank_rate(history, revolutions, in.u16("crank event time")) : 0.0;
    }
    if (in.failed()) return rejected(CADENCE_PACKET, packet, in.error());
    return out;
}

}  // namespace decode
