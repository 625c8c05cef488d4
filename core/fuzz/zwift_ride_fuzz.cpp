// Zwift Ride controller messages, and the decisions taken from two of them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "zwift/ride_controls.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto controls = zwift::decode_zwift_ride(std::span<const std::uint8_t>(data, size));
    // A refused message is a normal outcome and ends the run quietly.
    if (!controls) return 0;
    // The decoded button set must fit in 16 bits: 0xFFFF passes, 0x10000 traps before the
    // decisions below use it.
    if (controls->pressed > 0xFFFF) __builtin_trap();
    (void)zwift::zwift_ride_steer(*controls);
    (void)zwift::zwift_ride_shift(0, controls->pressed, true);
    (void)zwift::zwift_ride_shift(~controls->pressed, controls->pressed, false);
    (void)zwift::zwift_ride_autopilot_pressed(0, controls->pressed);
    return 0;
}
