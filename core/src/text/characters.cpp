/*
 * Edits text by decoding UTF-8 into scalar values, working on those and encoding the result again,
 * so an edit cannot split a character. The editing functions keep no state and use is_white_space
 * and is_control as predicates for the standard algorithms. Ill-formed input comes back with
 * U+FFFD in its place even where the edit itself removes nothing.
 */
#include "text/characters.hpp"

#include <algorithm>

#include "text/utf8.hpp"

namespace text {

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
        case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::string drop_controls(std::string_view utf8) {
    std::u32string scalars = decode_utf8_scalars(utf8);
    std::erase_if(scalars, is_control);
    return encode_utf8(scalars);
}

std::string trim_white_space(std::string_view utf8) {
    const std::u32string scalars = decode_utf8_scalars(utf8);
    const auto first = std::find_if_not(scalars.begin(), scalars.end(), is_white_space);
    // The backward search stops at first, so text that is all white space gives last == first and
    // an empty result, not a reversed range.
    const auto last = std::find_if_not(scalars.rbegin(), std::make_reverse_iterator(first), is_white_space).base();
    return encode_utf8(std::u32string(first, last));
}

std::string truncate_scalars(std::string_view utf8, std::size_t limit) {
    std::u32string scalars = decode_utf8_scalars(utf8);
    // Guarded because resize on a shorter text would pad it with U+0000.
    if (scalars.size() > limit) scalars.resize(limit);
    return encode_utf8(scalars);
}

std::vector<std::string> split_white_space(std::string_view utf8) {
    const std::u32string scalars = decode_utf8_scalars(utf8);
    std::vector<std::string> words;
    auto it = scalars.begin();
    while (true) {
        const auto start = std::find_if_not(it, scalars.end(), is_white_space);
        if (start == scalars.end()) break;
        const auto end = std::find_if(start, scalars.end(), is_white_space);
        words.push_back(encode_utf8(std::u32string(start, end)));
        it = end;
    }
    return words;
}

}  // namespace text
