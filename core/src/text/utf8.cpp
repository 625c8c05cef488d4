/*
 * Converts between UTF-8 bytes and scalar values. Decoding asks classify what each lead byte
 * promises, then checks the following bytes against that and puts U+FFFD where the promise is
 * broken. Encoding applies the same replacement to values that have no UTF-8 form, so decoding and
 * encoding in turn, as decode_utf8_lossy does, yields well-formed text from any bytes.
 */
#include "text/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace text {
namespace {

struct LeadByte {
    int continuations;  // -1: the byte cannot start a sequence
    std::uint8_t second_low;
    std::uint8_t second_high;
    char32_t payload;
};

// Well-formed sequences as tabled by the Unicode standard: the lead byte fixes the length and the range of
// the second byte (which rules out overlong forms, surrogates and values above U+10FFFF).
LeadByte classify(std::uint8_t b) {
    if (b < 0x80) return {0, 0, 0, b};
    // 80 to BF are continuation bytes, and C0 and C1 could only begin overlong two-byte forms.
    if (b < 0xC2) return {-1, 0, 0, 0};
    if (b < 0xE0) return {1, 0x80, 0xBF, char32_t(b & 0x1F)};
    if (b == 0xE0) return {2, 0xA0, 0xBF, char32_t(b & 0x0F)};
    if (b == 0xED) return {2, 0x80, 0x9F, char32_t(b & 0x0F)};
    if (b < 0xF0) return {2, 0x80, 0xBF, char32_t(b & 0x0F)};
    if (b == 0xF0) return {3, 0x90, 0xBF, char32_t(b & 0x07)};
    if (b < 0xF4) return {3, 0x80, 0xBF, char32_t(b & 0x07)};
    if (b == 0xF4) return {3, 0x80, 0x8F, char32_t(b & 0x07)};
    return {-1, 0, 0, 0};
}

void append_utf8(std::string& out, char32_t c) {
    // Replaced before the length is chosen, so the branches below see only encodable values.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = REPLACEMENT_CHARACTER;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::u32string decode_utf8_scalars(std::string_view bytes) {
    std::u32string out;
    // Each scalar uses up at least one byte, so this capacity is enough.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const LeadByte lead = classify(std::uint8_t(bytes[i]));
        ++i;
        if (lead.continuations < 0) {
            out.push_back(REPLACEMENT_CHARACTER);
            continue;
        }
        char32_t scalar = lead.payload;
        bool complete = true;
        for (int n = 0; n < lead.continuations; ++n) {
            // Only the second byte has a range set by the lead; later ones take 80 to BF.
            const std::uint8_t low = n == 0 ? lead.second_low : 0x80;
            const std::uint8_t high = n == 0 ? lead.second_high : 0xBF;
            if (i >= bytes.size() || std::uint8_t(bytes[i]) < low || std::uint8_t(bytes[i]) > high) {
                // The maximal subpart read so far becomes one replacement; the offending byte starts afresh.
                complete = false;
                // i still points at the rejected byte, which the outer loop classifies anew: F0 9F
                // 41 gives one U+FFFD and then "A".
                break;
            }
            // Each continuation adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
            scalar = (scalar << 6) | (std::uint8_t(bytes[i]) & 0x3F);
            ++i;
        }
        out.push_back(complete ? scalar : REPLACEMENT_CHARACTER);
    }
    return out;
}

std::string decode_utf8_lossy(std::string_view bytes) { return encode_utf8(decode_utf8_scalars(bytes)); }

std::string encode_utf8(std::u32string_view scalars) {
    std::string out;
    out.reserve(scalars.size());
    for (char32_t c : scalars) append_utf8(out, c);
    return out;
}

}  // namespace text
