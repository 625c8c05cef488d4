#pragma once
// Zwift Ride handlebar controllers: the handshake that starts their button messages, the button-state message
// itself, and the decisions taken from two consecutive messages (gear shift, steering, autopilot toggle).
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace zwift {

// One button-state message.
struct RideControls {
    std::uint32_t pressed = 0;     // one bit per held button (only the low 16 bits are ever set)
    std::int32_t left_paddle = 0;  // analog deflection of the left unit's paddle, -100..100; 0 when not sent
    std::int32_t right_paddle = 0;
    bool operator==(const RideControls&) const = default;
};

namespace buttons {
inline constexpr std::uint32_t LEFT_ARROW = 0x0001;
inline constexpr std::uint32_t RIGHT_ARROW = 0x0004;
inline constexpr std::uint32_t Y = 0x0040;
inline constexpr std::uint32_t LEFT_SHIFT_UP = 0x0100;
inline constexpr std::uint32_t LEFT_SHIFT_DOWN = 0x0200;
inline constexpr std::uint32_t RIGHT_SHIFT_UP = 0x1000;
inline constexpr std::uint32_t RIGHT_SHIFT_DOWN = 0x2000;
}  // namespace buttons

// "RideOn", written to the sync RX characteristic once notifications are on.
std::array<std::uint8_t, 6> zwift_ride_handshake();

// The button state of a message of type 0x23; nothing for any other message or one that does not parse.
std::optional<RideControls> decode_zwift_ride(std::span<const std::uint8_t> message);

// 1 one gear harder, -1 one gear easier, 0 for neither or both. With both controllers the right unit's
// shifters go up and the left unit's go down; a lone unit shifts with its own up and down shifters.
std::int8_t zwift_ride_shift(std::uint32_t previous, std::uint32_t pressed, bool both_controllers);

// -1 left, 1 right, 0 straight: an arrow button held or its unit's paddle deflected by 25 or more.
std::int8_t zwift_ride_steer(const RideControls& controls);

// True when Y went down in this message (a held button counts once).
bool zwift_ride_autopilot_pressed(std::uint32_t previous, std::uint32_t pressed);

}  // namespace zwift
