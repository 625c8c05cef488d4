#pragma once
// The one cleaning every free text goes through before it is counted or sent: only a short, plain label can
// leave the application.
#include <cstddef>
#include <string>
#include <string_view>

namespace usage {

inline constexpr std::size_t CLEAN_TEXT_LIMIT = 40;

// Keeps ASCII letters, digits, space, hyphen, full stop, colon and underscore (every other character is
// dropped), stops after 40 kept characters, then trims spaces at both ends.
std::string text(std::string_view raw);

}  // namespace usage
