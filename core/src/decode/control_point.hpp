#pragma once
// The Fitness Machine Control Point 0x2AD9: the bytes of the four requests the application sends to a trainer
// and the trainer's answer.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace decode {

// Request Control: needed once before any target-setting request.
std::array<std::uint8_t, 1> encode_request_control();
// Set Target Power, the target clamped to the signed 16-bit range.
std::array<std::uint8_t, 3> encode_set_target_power(std::int32_t watts);
// Set Indoor Bike Simulation Parameters: still air, the grade in 0.01 %, Crr 0.004, Cw 0.51 kg/m.
std::array<std::uint8_t, 7> encode_set_simulation(double grade_percent);
// Stop or Pause with the parameter Stop: the trainer leaves ERG.
std::array<std::uint8_t, 2> encode_stop();

// The trainer's answer to a request.
struct ControlResult {
    enum class Kind { Success, NotSupported, InvalidParameter, OperationFailed, ControlNotPermitted, Unexpected };

    Kind kind = Kind::Unexpected;
    std::uint8_t code = 0;  // only for Unexpected: the unknown result code, 0 when the indication was no response

    static ControlResult of(Kind kind) { return ControlResult{kind, 0}; }
    static ControlResult unexpected(std::uint8_t code) { return ControlResult{Kind::Unexpected, code}; }

    // "Success", ..., "Unexpected { code: 7 }"
    std::string debug_text() const;

    bool operator==(const ControlResult&) const = default;
};

// An indication of the control point: the op code of the request it answers (absent when the indication is
// no response at all) and the result.
struct ControlResponse {
    std::optional<std::uint8_t> request_op;
    ControlResult result;
    bool operator==(const ControlResponse&) const = default;
};

// Reads a Response Code indication (0x80, request opcode, result code); anything else is Unexpected with 0 and
// answers no request.
ControlResponse decode_control_answer(std::span<const std::uint8_t> indication);
// The result alone.
ControlResult decode_control_response(std::span<const std::uint8_t> indication);

}  // namespace decode
