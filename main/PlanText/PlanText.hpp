#pragma once
// The text forms of plan numbers as the workout creator keeps them: step lengths ("5:00", "1.5 mi",
// "400 m", "to 9 mi") and their written-back forms. Pure functions: a text that is not of the accepted form
// gives no value.
#include <QString>
#include <cstdint>
#include <optional>

namespace plan_text {

inline constexpr double metersPerMile = 1609.344;

// Whole seconds from minutes ("5"), "m:ss" or "h:mm:ss"; blanks around the whole text are ignored.
std::optional<std::int64_t> parseDuration(const QString& text);
// A decimal number followed by "miles", "mile" or "mi" (any case, blanks allowed before the suffix).
std::optional<double> parseMiles(const QString& text);
// A decimal number followed by "meters", "metres", "meter", "metre" or "m".
std::optional<double> parseMeters(const QString& text);
// "to " and a mark on the workout's distance in miles, with or without a miles suffix.
std::optional<double> parseUntilMiles(const QString& text);

// "m:ss" below an hour, "h:mm:ss" from an hour on.
QString formatDuration(std::int64_t seconds);
// Three decimals without trailing zeros: 1.5 -> "1.5", 2 -> "2".
QString formatMiles(double miles);
// A whole number without a point, else one decimal.
QString formatMeters(double meters);

}  // namespace plan_text
