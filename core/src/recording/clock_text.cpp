#include "recording/clock_text.hpp"

#include <fmt/format.h>

namespace recording {

namespace {

std::int64_t floor_divide(std::int64_t a, std::int64_t b) noexcept {
    const std::int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

}  // namespace

std::string civil_datetime(std::int64_t seconds) {
    // Days since 1970-01-01, counted from the era (400 years) that starts on 0000-03-01, so that a leap day
    // is the last day of its year. |days| stays below 2^47, so no step below can overflow.
    const std::int64_t days = floor_divide(seconds, 86400);
    const std::int64_t second_of_day = (seconds % 86400 + 86400) % 86400;  // days * 86400 may not fit
    const std::int64_t z = days + 719468;
    const std::int64_t era = floor_divide(z, 146097);
    const std::int64_t day_of_era = z - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t mp = (5 * day_of_year + 2) / 153;
    const std::int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);

    const std::string year_text = year < 0 ? fmt::format("-{:04}", -year) : fmt::format("{:04}", year);
    return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}", year_text, month, day, second_of_day / 3600,
                       second_of_day % 3600 / 60, second_of_day % 60);
}

std::string format_clock(std::int64_t seconds) {
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds % 3600 / 60;
    const std::int64_t rest = seconds % 60;
    if (seconds < 3600) return fmt::format("{:02}:{:02}", minutes, rest);
    return fmt::format("{}:{:02}:{:02}", hours, minutes, rest);
}

}  // namespace recording
