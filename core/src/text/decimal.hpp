#pragma once
// Numbers as plain decimal text for messages: the shortest form that reads back to the same value, never
// with an exponent (5000 -> "5000", 12.5 -> "12.5", 1e21 -> "1000000000000000000000").
#include <string>

namespace text {

std::string plain_decimal(double value);

}  // namespace text
