/*
 * Reads typed step lengths into numbers and writes numbers back as text. The duration and distance
 * parsers trim the text first, then pass what is left to the strict readers readWhole and
 * readDecimal, which take no blanks themselves. The first part that does not fit ends the parse
 * with no value, so a caller never sees a partial result. Miles and meters share one suffix
 * parser, and the "to" form tries the miles parser before a bare number.
 */
#include "PlanText/PlanText.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <initializer_list>
#include <locale.h>
#include <vector>

#include "text/ascii_case.hpp"
#include "text/utf8.hpp"
#include "util/rounding.hpp"

namespace plan_text {
namespace {

// The tab and the Unicode space separators (general category Zs).
bool isHorizontalBlank(char32_t c) {
    return c == U'\t' || c == U' ' || c == U'\u00A0' || c == U'\u1680' || (c >= U'\u2000' && c <= U'\u200A') ||
           c == U'\u202F' || c == U'\u205F' || c == U'\u3000';
}

// Created on the first call and kept for the life of the process, so that strtod_l expects a point
// even when the process locale uses a comma.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Only ASCII letters of the number words and suffixes matter here: the one other character that lower-cases
// to an ASCII letter (the Kelvin sign, to "k") takes no part in any accepted text, so ASCII lower-casing
// accepts exactly what full Unicode lower-casing would.
std::optional<double> parseWithSuffix(std::string_view text, std::initializer_list<std::string_view> suffixes) {
    // No suffix in either caller's list is the ending of another, so at most one can match, and a
    // bad number in front of it settles the answer.
    const std::string lowered = text::ascii_lower(trimmed(text));
    const std::string_view view(lowered);
    for (const std::string_view suffix : suffixes) {
        if (!view.ends_with(suffix)) continue;
        // The second trim takes the blank between number and suffix: "1.5 mi" leaves "1.5 ", then
        // "1.5". A lone "mi" leaves an empty text, which readDecimal refuses.
        const auto value = readDecimal(trimmed(view.substr(0, view.size() - suffix.size())));
        // readDecimal lets "inf" and "nan" through, so a length has to be checked for being finite
        // here.
        if (value && std::isfinite(*value)) return value;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::string trimmed(std::string_view text) {
    // Works on code points because most of the accepted blanks take several bytes in UTF-8 and a
    // test byte by byte would miss them.
    const std::u32string scalars = text::decode_utf8_scalars(text);
    std::size_t begin = 0;
    std::size_t end = scalars.size();
    while (begin < end && isHorizontalBlank(scalars[begin])) ++begin;
    while (end > begin && isHorizontalBlank(scalars[end - 1])) --end;
    if (begin == 0 && end == scalars.size()) return text::encode_utf8(scalars);
    return text::encode_utf8(std::u32string_view(scalars).substr(begin, end - begin));
}

std::optional<std::int64_t> readWhole(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars understands a leading "-" but not "+", so the plus is stepped over by hand. The
    // check after it keeps "+-5" from reading as -5.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return std::nullopt;
    }
    if (first == last) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // A value beyond 64 bits sets the error; trailing characters, as in "12a", leave end short of
    // last.
    if (error != std::errc{} || end != last) return std::nullopt;
    return value;
}

std::optional<double> readDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // strtod skips leading white space by itself, so the first character is checked beforehand.
    // Letters pass for the sake of "inf" and "nan"; other words fail the full-length test below.
    const unsigned char lead = static_cast<unsigned char>(text.front());
    const bool asciiLetter = (lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z');
    if (!(lead == '+' || lead == '-' || lead == '.' || (lead >= '0' && lead <= '9') || asciiLetter)) {
        return std::nullopt;
    }
    const std::string terminated(text);  // strtod reads up to a NUL; an inner NUL ends the number early
    char* end = nullptr;
    const double value = strtod_l(terminated.c_str(), &end, cLocale());
    if (end != terminated.c_str() + terminated.size()) return std::nullopt;
    return value;
}

// Splits at the colons and reads the pieces by their count: "5" is 300 s, "1:02:03" is 3600 + 120
// + 3 = 3723 s. An empty piece, as in "5:", or a blank beside a colon is refused by readWhole.
std::optional<std::int64_t> parseDuration(std::string_view text) {
    const std::string whole = trimmed(text);
    std::vector<std::string_view> pieces;
    std::string_view rest(whole);
    for (std::size_t colon = rest.find(':'); colon != std::string_view::npos; colon = rest.find(':')) {
        pieces.push_back(rest.substr(0, colon));
        rest.remove_prefix(colon + 1);
        // Stops at the fourth colon, so a long run of colons cannot grow the vector.
        if (pieces.size() > 3) return std::nullopt;
    }
    pieces.push_back(rest);
    std::int64_t numbers[3] = {};
    // Catches exactly four pieces, which the loop lets through; numbers has room for three.
    if (pieces.size() > 3) return std::nullopt;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto number = readWhole(pieces[i]);
        if (!number || *number < 0) return std::nullopt;
        numbers[i] = *number;
    }
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
    switch (pieces.size()) {
    case 1:
        // The leading field has no upper limit of 59, here or in the longer forms: "90" and
        // "90:00" both give 5400 s.
        minutes = numbers[0];
        break;
    case 2:
        minutes = numbers[0];
        seconds = numbers[1];
        if (seconds > 59) return std::nullopt;
        break;
    default:
        hours = numbers[0];
        minutes = numbers[1];
        seconds = numbers[2];
        if (minutes > 59 || seconds > 59) return std::nullopt;
        break;
    }
    std::int64_t total = 0;
    std::int64_t part = 0;
    // readWhole admits the whole 64-bit range, so each product and sum is checked; a total that
    // does not fit gives no value.
    if (__builtin_mul_overflow(hours, std::int64_t{3600}, &total)) return std::nullopt;
    if (__builtin_mul_overflow(minutes, std::int64_t{60}, &part)) return std::nullopt;
    if (__builtin_add_overflow(total, part, &total)) return std::nullopt;
    if (__builtin_add_overflow(total, seconds, &total)) return std::nullopt;
    return total;
}

std::optional<double> parseMiles(std::string_view text) { return parseWithSuffix(text, {"miles", "mile", "mi"}); }

std::optional<double> parseMeters(std::string_view text) {
    return parseWithSuffix(text, {"meters", "metres", "meter", "metre", "m"});
}

std::optional<double> parseUntilMiles(std::string_view text) {
    const std::string lowered = text::ascii_lower(trimmed(text));
    if (!std::string_view(lowered).starts_with("to ")) return std::nullopt;
    // "to 9 mi" leaves "9 mi" for parseMiles; "to 9" fails there for want of a suffix and is read
    // as a bare number.
    const std::string rest = trimmed(std::string_view(lowered).substr(3));
    if (const auto miles = parseMiles(rest)) return miles;
    const auto bare = readDecimal(rest);
    if (bare && std::isfinite(*bare)) return bare;
    return std::nullopt;
}

std::string formatDuration(std::int64_t seconds) {
    // Taking the remainder of the hour first serves both forms: 3725 s gives 2 minutes and 5
    // seconds, written "1:02:05".
    const std::int64_t minutes = (seconds % 3600) / 60;
    const std::int64_t rest = seconds % 60;
    if (seconds < 3600) return fmt::format("{}:{:02d}", minutes, rest);
    return fmt::format("{}:{:02d}:{:02d}", seconds / 3600, minutes, rest);
}

std::string formatMiles(double miles) {
    std::string text = fmt::format("{:.3f}", miles);
    // Zeros are stripped only after a point has been found, so the zeros of a whole number are
    // never at risk. 2 goes from "2.000" to "2." to "2".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

std::string formatMeters(double meters) {
    if (std::isfinite(meters) && meters == std::round(meters)) {
        // Beyond the 64-bit range the whole digits are still a plain JSON number.
        if (std::fabs(meters) < 9.2e18) return std::to_string(rounding::to_int<std::int64_t>(meters));
        return fmt::format("{:.0f}", meters);
    }
    // The decimal stays even when rounding makes it zero: 99.96 becomes "100.0". Values that are
    // not finite also end up here.
    return fmt::format("{:.1f}", meters);
}

}  // namespace plan_text
