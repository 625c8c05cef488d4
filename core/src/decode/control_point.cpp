/*
 * Builds the trainer requests as fixed-size byte arrays and reads the trainer's answers. Signed
 * 16-bit values go out low byte first, split by low and high after they have been brought into
 * range. decode_control_answer does all the reading and logs the bytes with their meaning;
 * decode_control_response only drops the request op code.
 */
#include "decode/control_point.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "decode/hex.hpp"
#include "logging/logging.hpp"
#include "util/rounding.hpp"

namespace decode {
namespace {

constexpr std::uint8_t OP_REQUEST_CONTROL = 0x00;
constexpr std::uint8_t OP_SET_TARGET_POWER = 0x05;
constexpr std::uint8_t OP_STOP_OR_PAUSE = 0x08;
constexpr std::uint8_t OP_SET_SIMULATION = 0x11;
constexpr std::uint8_t OP_RESPONSE_CODE = 0x80;
constexpr std::uint8_t STOP = 0x01;
constexpr std::uint8_t ROLLING_RESISTANCE = 0x28;  // 40 × 0.0001
constexpr std::uint8_t WIND_RESISTANCE = 0x33;     // 51 × 0.01 kg/m

// The unsigned cast keeps the two's complement bits of a negative value: -2 is 0xFFFE, so this
// gives 0xFE and high gives 0xFF.
std::uint8_t low(std::int16_t v) { return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF); }
std::uint8_t high(std::int16_t v) { return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8); }

}  // namespace

std::array<std::uint8_t, 1> encode_request_control() { return {OP_REQUEST_CONTROL}; }

std::array<std::uint8_t, 3> encode_set_target_power(std::int32_t watts) {
    // Clamped before narrowing, because a bare cast would wrap: 40000 becomes 32767 here, not
    // -25536.
    const auto target = static_cast<std::int16_t>(std::clamp<std::int32_t>(watts, INT16_MIN, INT16_MAX));
    return {OP_SET_TARGET_POWER, low(target), high(target)};
}

std::array<std::uint8_t, 7> encode_set_simulation(double grade_percent) {
    // Rounds half away from zero and saturates; a grade that is not a number becomes 0.
    const auto grade = rounding::to_int<std::int16_t>(grade_percent * 100.0);
    // A grade of 2.5 % is 250, or 0x00FA, and is sent as FA 00. The two zero bytes before it are
    // the still air.
    return {OP_SET_SIMULATION, 0x00, 0x00, low(grade), high(grade), ROLLING_RESISTANCE, WIND_RESISTANCE};
}

std::array<std::uint8_t, 2> encode_stop() { return {OP_STOP_OR_PAUSE, STOP}; }

std::string ControlResult::debug_text() const {
    switch (kind) {
        case Kind::Success: return "Success";
        case Kind::NotSupported: return "NotSupported";
        case Kind::InvalidParameter: return "InvalidParameter";
        case Kind::OperationFailed: return "OperationFailed";
        case Kind::ControlNotPermitted: return "ControlNotPermitted";
        case Kind::Unexpected: break;
    }
    // Doubled braces print as single ones, giving "Unexpected { code: 7 }" for code 7.
    return fmt::format("Unexpected {{ code: {} }}", code);
}

ControlResponse decode_control_answer(std::span<const std::uint8_t> indication) {
    // This starting value stands when the indication is too short or is no response; request_op
    // then stays absent.
    ControlResult result = ControlResult::unexpected(0);
    std::optional<std::uint8_t> request_op;
    // The size is tested first so that all three reads are in bounds; bytes after the third are
    // ignored.
    if (indication.size() >= 3 && indication[0] == OP_RESPONSE_CODE) {
        request_op = indication[1];
        const std::uint8_t code = indication[2];
        switch (code) {
            case 0x01: result = ControlResult::of(ControlResult::Kind::Success); break;
            case 0x02: result = ControlResult::of(ControlResult::Kind::NotSupported); break;
            case 0x03: result = ControlResult::of(ControlResult::Kind::InvalidParameter); break;
            case 0x04: result = ControlResult::of(ControlResult::Kind::OperationFailed); break;
            case 0x05: result = ControlResult::of(ControlResult::Kind::ControlNotPermitted); break;
            // A result code of 0 also lands here and equals the starting value, so only request_op
            // tells it from an indication that was no response.
            default: result = ControlResult::unexpected(code); break;
        }
    }
    logging::log_with(logging::LogLevel::Debug, "pedalwick::decode", [&] {
        return fmt::format("Control point response [{}]: {}", hex(indication), result.debug_text());
    });
    return ControlResponse{request_op, result};
}

ControlResult decode_control_response(std::span<const std::uint8_t> indication) {
    return decode_control_answer(indication).result;
}

}  // namespace decode
