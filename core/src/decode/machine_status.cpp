/*
 * Turns one status notification into a typed event. The first byte selects the kind, and only a
 * target power change goes on to read a parameter; a failed read leaves through the shared
 * rejection path.
 */
#include "decode/machine_status.hpp"

#include "decode/packet_reader.hpp"
#include "decode/rejection.hpp"

namespace decode {
namespace {

MachineStatus::Kind kindOf(std::uint8_t op) {
    using Kind = MachineStatus::Kind;
    switch (op) {
        case 0x01: return Kind::Reset;
        case 0x02: return Kind::StoppedOrPaused;
        case 0x03: return Kind::StoppedBySafetyKey;
        case 0x04: return Kind::StartedOrResumed;
        case 0x08: return Kind::TargetPowerChanged;
        case 0x12: return Kind::SimulationChanged;
        case 0xFF: return Kind::ControlPermissionLost;
        default: return Kind::Other;
    }
}

}  // namespace

Result<MachineStatus, DecodeError> decode_machine_status(std::span<const std::uint8_t> packet) {
    PacketReader in(packet);
    MachineStatus status;
    status.op_code = in.u8("op code");
    status.kind = kindOf(status.op_code);
    // The bytes 08 FA 00 give 250 W. An empty packet reads op code 0, which maps to Other, so this
    // read is skipped and the failure check below reports the missing op code.
    if (status.kind == MachineStatus::Kind::TargetPowerChanged) status.target_power_watts = in.s16("target power");
    if (in.failed()) return rejected(MACHINE_STATUS_PACKET, packet, in.error());
    return status;
}

}  // namespace decode
