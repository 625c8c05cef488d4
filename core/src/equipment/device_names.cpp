/*
 * Cleans device texts and shortens advertised names for display outside the device. public_name
 * first applies clean, then drops the last word if it looks like a unit's serial.
 */
#include "equipment/device_names.hpp"

#include <algorithm>
#include <vector>

#include "text/characters.hpp"

namespace equipment {
namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A serial-like word: more than 2 bytes, at least one digit, nothing but letters, digits, '-', ':' and '_'.
bool looks_like_unit_suffix(const std::string& word) {
    // Short model numbers survive: "52" is too short to count as a suffix, while "1A2B" qualifies.
    if (word.size() <= 2) return false;
    if (std::none_of(word.begin(), word.end(), is_ascii_digit)) return false;
    return std::all_of(word.begin(), word.end(), [](char c) {
        return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == ':' || c == '_';
    });
}

}  // namespace

std::string clean(std::string_view text, std::size_t limit) {
    const std::string without_controls = text::drop_controls(text);
    const std::string trimmed = text::trim_white_space(without_controls);
    // The cut can end just after a space, so it is trimmed again: "AB CD" cut to 3 becomes "AB ",
    // then "AB".
    return text::trim_white_space(text::truncate_scalars(trimmed, limit));
}

std::string public_name(std::string_view name) {
    std::string cleaned = clean(name, DEVICE_TEXT_LIMIT);
    const std::vector<std::string> words = text::split_white_space(cleaned);
    // A name of a single word is kept even if it looks like a serial, so the result is not
    // emptied.
    if (words.size() < 2 || !looks_like_unit_suffix(words.back())) return cleaned;
    std::string kept = words.front();
    // The loop stops before the last word and joins the rest with single spaces, so wider gaps
    // collapse when a suffix is dropped.
    for (std::size_t i = 1; i + 1 < words.size(); ++i) kept += " " + words[i];
    return kept;
}

std::string equipment_public_name(std::string_view name) { return public_name(name); }

}  // namespace equipment
