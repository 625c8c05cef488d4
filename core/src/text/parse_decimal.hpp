#pragma once
// Reads a decimal floating-point number written by a person or another program: an optional sign, digits
// with an optional point and fraction (".5" and "5." included), an optional exponent, or one of the words
// inf, infinity and nan in any letter case. The whole text must be the number (no white space, no hex, no
// digit separators). Too large a magnitude reads as an infinity, too small a one as zero.
#include <optional>
#include <string_view>

namespace text {

std::optional<double> parse_decimal(std::string_view text);

}  // namespace text
