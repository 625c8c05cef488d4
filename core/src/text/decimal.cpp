#include "text/decimal.hpp"

#include <array>
#include <charconv>

namespace text {

std::string plain_decimal(double value) {
    std::array<char, 400> buffer{};  // the longest fixed form of a double is about 330 characters
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (error != std::errc()) return {};
    return std::string(buffer.data(), end);
}

}  // namespace text
