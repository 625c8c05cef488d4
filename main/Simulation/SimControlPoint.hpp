#pragma once
// The simulated trainer's Fitness Machine control point as a state machine: Request Control grants control,
// Set Target Power and Set Indoor Bike Simulation need it, Stop (or Pause) ends ERG, Reset gives control up.
// Each request is answered with an indication "80 <op code> <result>" as the standard says, unless a test
// switched the answer to a refusal, a garbled packet or silence.
#include <QByteArray>
#include <cstdint>
#include <optional>

class SimWorld;

// How the control point answers. A refusal leaves the trainer as it was; a garbled answer is a 2-byte
// indication (response code and op code, no result); silence sends nothing (and does nothing).
struct SimControlReply {
    enum class Kind { Normal, Refuse, Garbled, Silent };
    Kind kind = Kind::Normal;
    std::uint8_t refusal = 0x02;  // the result code of a refusal
    std::optional<std::uint8_t> onlyOpCode;  // applies to this op code only; every request when absent
    int times = -1;  // applies to this many requests, then the answers are normal again; always when negative
};

namespace simcontrol {
// Fitness Machine control point op codes and result codes.
enum OpCode : std::uint8_t {
    RequestControl = 0x00,
    Reset = 0x01,
    SetTargetPower = 0x05,
    StartOrResume = 0x07,
    StopOrPause = 0x08,
    SetSimulation = 0x11,
    ResponseCode = 0x80,
};
enum Result : std::uint8_t {
    Success = 0x01,
    NotSupported = 0x02,
    InvalidParameter = 0x03,
    OperationFailed = 0x04,
    NotPermitted = 0x05,
};
}  // namespace simcontrol

class SimControlPoint {
public:
    explicit SimControlPoint(SimWorld& world) : world_(world) {}

    // Handles one written request; answers the indication to send, or nothing.
    std::optional<QByteArray> written(const QByteArray& request, double now);

    // The link ended: a trainer gives up control and ERG.
    void linkEnded(double now);
    // The trainer takes control away (another app, its own buttons): requests need control again.
    void withdraw() { granted_ = false; }

    void setReply(SimControlReply reply) { reply_ = reply; }
    bool controlGranted() const { return granted_; }

private:
    std::uint8_t execute(const QByteArray& request, double now);
    SimWorld& world_;
    SimControlReply reply_;
    bool granted_ = false;
};
