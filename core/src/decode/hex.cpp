/*
 * Renders packet bytes as spaced, uppercase hex pairs for the rejection warning.
 */
#include "decode/hex.hpp"

namespace decode {

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    if (bytes.empty()) return text;
    // Each byte takes two digits, with a space between bytes: 3 bytes give 8 characters. The empty
    // return above keeps this unsigned subtraction from wrapping.
    text.reserve(bytes.size() * 3 - 1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) text.push_back(' ');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace decode
