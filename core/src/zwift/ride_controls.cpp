#include "zwift/ride_controls.hpp"

#include <vector>

#include "zwift/protobuf_fields.hpp"

namespace zwift {
namespace {

constexpr std::uint8_t BUTTON_STATE_MESSAGE = 0x23;
constexpr std::uint64_t NOTHING_HELD = 0xFFFF;
constexpr std::uint64_t LOCATION_LEFT = 0;
constexpr std::uint64_t LOCATION_RIGHT = 1;
constexpr std::int32_t STEER_DEFLECTION = 25;

// sint32: the varint is taken as 32 bits, then zigzag-decoded.
std::int32_t zigzag32(std::uint64_t raw) {
    const auto bits = static_cast<std::uint32_t>(raw);
    return static_cast<std::int32_t>((bits >> 1) ^ (0U - (bits & 1U)));
}

// The first paddle entry of each side, in the order the entries are added.
struct Paddles {
    std::optional<std::int32_t> left;
    std::optional<std::int32_t> right;

    void add(std::uint64_t location, std::int32_t value) {
        if (location == LOCATION_LEFT && !left) left = value;
        if (location == LOCATION_RIGHT && !right) right = value;
    }
};

// Scans one length-delimited field for paddle entries, nested messages included, and reports whether it
// parsed. A message adds its entry (location, value) once its fields are exhausted, so a nested message adds
// its entry before the message that contains it. Iterative, so nesting depth cannot exhaust the stack.
bool collect_paddles(std::span<const std::uint8_t> bytes, Paddles& paddles) {
    struct Frame {
        Fields fields;
        std::optional<std::uint64_t> location;
        std::int32_t value = 0;
    };
    std::vector<Frame> open;
    open.push_back(Frame{Fields(bytes), std::nullopt, 0});
    while (!open.empty()) {
        Frame& frame = open.back();
        const auto field = frame.fields.next();
        if (!field) {
            if (frame.fields.failed()) return false;
            if (frame.location) paddles.add(*frame.location, frame.value);
            open.pop_back();
            continue;
        }
        if (field->wire_type == WireType::Varint && field->number == 1) {
            frame.location = field->varint;
        } else if (field->wire_type == WireType::Varint && field->number == 2) {
            frame.value = zigzag32(field->varint);
        } else if (field->wire_type == WireType::LengthDelimited) {
            open.push_back(Frame{Fields(field->bytes), std::nullopt, 0});  // `frame` is not used after this
        }
    }
    return true;
}

std::int8_t decide(bool first, bool second) {
    if (first && !second) return 1;
    if (second && !first) return -1;
    return 0;
}

}  // namespace

std::array<std::uint8_t, 6> zwift_ride_handshake() { return {'R', 'i', 'd', 'e', 'O', 'n'}; }

std::optional<RideControls> decode_zwift_ride(std::span<const std::uint8_t> message) {
    if (message.empty() || message[0] != BUTTON_STATE_MESSAGE) return std::nullopt;
    std::uint64_t button_map = NOTHING_HELD;
    Paddles paddles;
    Fields fields(message.subspan(1));
    while (const auto field = fields.next()) {
        if (field->wire_type == WireType::Varint && field->number == 1) {
            button_map = field->varint;
        } else if (field->wire_type == WireType::LengthDelimited) {
            if (!collect_paddles(field->bytes, paddles)) return std::nullopt;
        }
    }
    if (fields.failed()) return std::nullopt;
    // The controller clears a button's bit while it is held.
    const auto pressed = static_cast<std::uint32_t>(~button_map & 0xFFFF);
    return RideControls{pressed, paddles.left.value_or(0), paddles.right.value_or(0)};
}

std::int8_t zwift_ride_shift(std::uint32_t previous, std::uint32_t pressed, bool both_controllers) {
    const std::uint32_t newly = ~previous & pressed;
    using namespace buttons;
    const std::uint32_t up = both_controllers ? newly & (RIGHT_SHIFT_UP | RIGHT_SHIFT_DOWN)
                                              : newly & (LEFT_SHIFT_UP | RIGHT_SHIFT_UP);
    const std::uint32_t down = both_controllers ? newly & (LEFT_SHIFT_UP | LEFT_SHIFT_DOWN)
                                                : newly & (LEFT_SHIFT_DOWN | RIGHT_SHIFT_DOWN);
    return decide(up != 0, down != 0);
}

std::int8_t zwift_ride_steer(const RideControls& controls) {
    // Compared without abs(), which overflows for INT32_MIN.
    const auto deflected = [](std::int32_t paddle) {
        return paddle >= STEER_DEFLECTION || paddle <= -STEER_DEFLECTION;
    };
    const bool left = (controls.pressed & buttons::LEFT_ARROW) != 0 || deflected(controls.left_paddle);
    const bool right = (controls.pressed & buttons::RIGHT_ARROW) != 0 || deflected(controls.right_paddle);
    return decide(right, left);
}

bool zwift_ride_autopilot_pressed(std::uint32_t previous, std::uint32_t pressed) {
    return ((~previous & pressed) & buttons::Y) != 0;
}

}  // namespace zwift
