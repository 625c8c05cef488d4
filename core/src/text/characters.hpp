#pragma once
// Character-level edits of text, counted in Unicode scalar values. Every function accepts any bytes (they
// are decoded lossily first) and returns well-formed UTF-8.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// The Unicode White_Space property.
bool is_white_space(char32_t c);

// C0 and C1 controls and DEL: U+0000-U+001F, U+007F-U+009F.
bool is_control(char32_t c);

std::string drop_controls(std::string_view utf8);

// Unicode white space removed from both ends.
std::string trim_white_space(std::string_view utf8);

// The first `limit` scalar values (never a cut inside a character).
std::string truncate_scalars(std::string_view utf8, std::size_t limit);

// Words separated by runs of Unicode white space; no empty words.
std::vector<std::string> split_white_space(std::string_view utf8);

}  // namespace text
