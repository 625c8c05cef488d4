#pragma once
// ASCII letter case, for matching words of file formats and protocols (other bytes are left as they are).
#include <algorithm>
#include <string>
#include <string_view>

namespace text {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string ascii_lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return ascii_lower(c); });
    return text;
}

inline std::string ascii_upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return ascii_upper(c); });
    return text;
}

constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace text
