#pragma once
// The text forms of plan numbers as the workout creator keeps them: step lengths ("5:00", "1.5 mi",
// "400 m", "to 9 mi") and their written-back forms. Pure functions over UTF-8 text, free of Qt so that the
// creator's draft model and its fuzz target can use them: a text that is not of the accepted form gives no
// value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plan_text {

inline constexpr double metersPerMile = 1609.344;

// The text without the horizontal blanks (tab and Unicode space separators) at either end; line breaks stay.
std::string trimmed(std::string_view text);

// An optional "+" or "-" and one or more ASCII digits, nothing else, within the signed 64-bit range.
std::optional<std::int64_t> readWhole(std::string_view text);
// A decimal (or hexadecimal floating-point, inf, nan) number taking the whole text, with a point as the
// decimal separator whatever the process locale; a leading blank is refused.
std::optional<double> readDecimal(std::string_view text);

// Whole seconds from minutes ("5"), "m:ss" or "h:mm:ss"; blanks around the whole text are ignored.
std::optional<std::int64_t> parseDuration(std::string_view text);
// A decimal number followed by "miles", "mile" or "mi" (any case, blanks allowed before the suffix).
std::optional<double> parseMiles(std::string_view text);
// A decimal number followed by "meters", "metres", "meter", "metre" or "m".
std::optional<double> parseMeters(std::string_view text);
// "to " and a mark on the workout's distance in miles, with or without a miles suffix.
std::optional<double> parseUntilMiles(std::string_view text);

// "m:ss" below an hour, "h:mm:ss" from an hour on.
std::string formatDuration(std::int64_t seconds);
// Three decimals without trailing zeros: 1.5 -> "1.5", 2 -> "2".
std::string formatMiles(double miles);
// A whole number without a point, else one decimal.
std::string formatMeters(double meters);

}  // namespace plan_text
