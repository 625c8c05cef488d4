#pragma once
// The text form of a packet in log lines: "0A 1B FF".
#include <cstdint>
#include <span>
#include <string>

namespace decode {

std::string hex(std::span<const std::uint8_t> bytes);

}  // namespace decode
