/*
 * Answers writes to a trainer's control point and applies the accepted ones to the shared
 * SimWorld. A request enters through written(), which either plays the reply a test has set or
 * lets execute() check length and control before it touches the world. Control is a single flag: a
 * request grants it, while a reset, a withdrawal or the end of the link takes it away.
 */
#include "Simulation/SimControlPoint.hpp"

#include "Simulation/SimWorld.hpp"

using namespace simcontrol;

namespace {

// Reads the low byte first. The casts to unsigned stop a byte of 0x80 or more from spreading its
// sign into the high byte: 9C FF gives 0xFF9C, which is -100. The caller must have checked that at
// + 1 lies inside the array.
std::int16_t s16At(const QByteArray& b, int at) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

QByteArray bytes(std::initializer_list<std::uint8_t> values) {
    QByteArray out;
    for (const std::uint8_t v : values) out.append(static_cast<char>(v));
    return out;
}

}  // namespace

std::optional<QByteArray> SimControlPoint::written(const QByteArray& request, double now) {
    if (request.isEmpty()) return std::nullopt;
    const auto op = static_cast<std::uint8_t>(request[0]);
    // A count of 0 means the switched reply is used up. With times = 2 the first two matching
    // requests count it down to 0 and the third is executed; a negative count is never lowered, so
    // it lasts. Requests with another op code use up nothing.
    const bool switched = reply_.kind != SimControlReply::Kind::Normal && (!reply_.onlyOpCode || *reply_.onlyOpCode == op) &&
                          reply_.times != 0;
    if (switched && reply_.times > 0) --reply_.times;
    std::uint8_t result = 0;
    if (!switched) {
        result = execute(request, now);
    } else {
        switch (reply_.kind) {
        case SimControlReply::Kind::Silent:
            return std::nullopt;
        case SimControlReply::Kind::Garbled:
            return bytes({ResponseCode, op});
        case SimControlReply::Kind::Refuse:
            result = reply_.refusal;
            break;
        case SimControlReply::Kind::Normal:
            break;
        }
    }
    return bytes({ResponseCode, op, result});
}

std::uint8_t SimControlPoint::execute(const QByteArray& request, double now) {
    const auto op = static_cast<std::uint8_t>(request[0]);
    switch (op) {
    case RequestControl:
        if (request.size() != 1) return InvalidParameter;
        granted_ = true;
        return Success;
    case Reset:
        if (!granted_) return NotPermitted;
        granted_ = false;
        world_.setErgTarget(std::nullopt, now);
        return Success;
    case SetTargetPower:
        // Length is tested before control, so a malformed request gets InvalidParameter even when
        // control was not granted.
        if (request.size() != 3) return InvalidParameter;
        if (!granted_) return NotPermitted;
        world_.setErgTarget(s16At(request, 1), now);
        return Success;
    case SetSimulation:
        if (request.size() != 7) return InvalidParameter;
        if (!granted_) return NotPermitted;
        // Simulation and ERG exclude each other, so the power target goes before the grade is set.
        // The grade is in bytes 3 and 4 in units of 0.01 %: 2C 01 is 300, or 3 %.
        world_.setErgTarget(std::nullopt, now);
        world_.setGradePercent(s16At(request, 3) / 100.0, now);
        return Success;
    case StartOrResume:
        if (!granted_) return NotPermitted;
        return Success;
    case StopOrPause:
        if (request.size() != 2) return InvalidParameter;
        if (!granted_) return NotPermitted;
        world_.setErgTarget(std::nullopt, now);
        return Success;
    default:
        return NotSupported;
    }
}

// Unlike withdraw(), this also ends ERG. A reply set by a test stays in force for the next link.
void SimControlPoint::linkEnded(double now) {
    granted_ = false;
    if (world_.ergTarget()) world_.setErgTarget(std::nullopt, now);
}
