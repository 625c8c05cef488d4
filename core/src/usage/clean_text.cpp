#include "usage/clean_text.hpp"

namespace usage {
namespace {

bool kept(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
           c == '.' || c == ':' || c == '_';
}

}  // namespace

std::string text(std::string_view raw) {
    // Bytes of multi-byte UTF-8 characters are all above 0x7F, so dropping bytes drops whole characters.
    std::string out;
    for (const char c : raw) {
        if (out.size() == CLEAN_TEXT_LIMIT) break;
        if (kept(c)) out.push_back(c);
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

}  // namespace usage
