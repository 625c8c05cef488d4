/*
 * Checks the text that civil_datetime makes of seconds counted from 1970 and the text that
 * format_clock makes of a duration. Fixed instants cover the edges: negative counts, leap days,
 * year zero and both ends of int64. Random instants are then compared with the calendar of
 * <chrono>, whose years stop far short of those ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <random>

#include <fmt/format.h>

#include "recording/clock_text.hpp"

using recording::civil_datetime;
using recording::format_clock;

TEST(CivilDatetime, KnownInstants) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // Year 0 exists and the year before it is -0001. Years beyond four digits are written in full,
    // and the last two rows need day arithmetic that does not overflow at the limits of int64.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00"},
        {-1, "1969-12-31T23:59:59"},
        {951782400, "2000-02-29T00:00:00"},
        {951868800, "2000-03-01T00:00:00"},
        {1700000000, "2023-11-14T22:13:20"},
        {1700000000 - 18000, "2023-11-14T17:13:20"},
        {4107542400, "2100-03-01T00:00:00"},  // 2100 is no leap year
        {253402300799, "9999-12-31T23:59:59"},
        {253402300800, "10000-01-01T00:00:00"},
        {-62135596800, "0001-01-01T00:00:00"},
        {-62167219200, "0000-01-01T00:00:00"},
        {-62167219201, "-0001-12-31T23:59:59"},
        {std::numeric_limits<std::int64_t>::max(), "292277026596-12-04T15:30:07"},
        {std::numeric_limits<std::int64_t>::min(), "-292277022657-01-27T08:29:52"},
    };
    for (const auto& c : cases) EXPECT_EQ(civil_datetime(c.seconds), c.text) << c.seconds;
}

// Any instant within the years <chrono> can name reads the same as the calendar of the standard library.
TEST(CivilDatetime, AgreesWithChrono) {
    using namespace std::chrono;
    std::mt19937_64 random(1216);
    const std::int64_t span = 30000LL * 365 * 86400;  // within the years chrono names, -32767..32767
    std::uniform_int_distribution<std::int64_t> any_second(-span, span);
    std::uniform_int_distribution<std::int64_t> near_now(-86400LL * 366 * 200, 86400LL * 366 * 200);
    for (int i = 0; i < 40000; ++i) {
        const std::int64_t seconds = (i % 2 == 0) ? any_second(random) : near_now(random);
        const sys_seconds instant{std::chrono::seconds(seconds)};
        // floor rounds towards the past, so the time of day is never negative: -1 gives the day
        // 1969-12-31 and a remainder of 86399 seconds, 23:59:59. A cast would truncate to
        // 1970-01-01 and leave -1.
        const sys_days day = floor<days>(instant);
        const year_month_day date{day};
        const hh_mm_ss time{instant - day};
        const int year = static_cast<int>(date.year());
        // The width in {:04} counts the sign, so -1 would come out as -001; formatting the
        // positive number after a literal minus gives -0001.
        const std::string year_text = year < 0 ? fmt::format("-{:04}", -year) : fmt::format("{:04}", year);
        const std::string expected = fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}", year_text,
                                                 static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                                 time.hours().count(), time.minutes().count(), time.seconds().count());
        ASSERT_EQ(civil_datetime(seconds), expected) << seconds;
    }
}

TEST(FormatClock, MinutesUnderAnHourThenHours) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // Minutes keep two digits under an hour, hours are not padded and do not wrap at a day: 3907 =
    // 3600 + 5 * 60 + 7 reads 1:05:07, and 360000 reads 100:00:00.
    const Case cases[] = {
        {0, "00:00"},     {59, "00:59"},       {307, "05:07"},        {600, "10:00"},
        {3599, "59:59"},  {3600, "1:00:00"},   {3907, "1:05:07"},     {36000, "10:00:00"},
        {360000, "100:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_clock(c.seconds), c.text) << c.seconds;
}
