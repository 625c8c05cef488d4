/*
 * Checks the conversion between typed text and the durations and distances of a plan, in both
 * directions. The parsers return an empty optional for text they refuse, and the tables pair each
 * input with its value or that refusal. The formatters are checked against exact strings,
 * including rounding, negative and very large values. One test switches the process-wide numeric
 * locale and has to put it back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "PlanText/PlanText.hpp"

using namespace plan_text;

namespace {

struct DurationCase {
    const char* text;
    std::optional<std::int64_t> seconds;
};

TEST(PlanTextTest, ReadsDurationsAsMinutesOrClockForms) {
    // A lone number is minutes, so "5" is 300; "1:2:3" is 3600 + 120 + 3 = 3723. Only the first
    // field may pass 59. The long numbers probe 64-bit overflow: 153722867280912931 minutes is
    // just too many seconds, and 2562047788015215 hours still fit until 59:59 is added.
    const DurationCase cases[] = {
        {"", std::nullopt},          {"5", 300},
        {"5:00", 300},               {"1:30:00", 5400},
        {"90:00", 5400},             {"5:5", 305},
        {"1:2:3", 3723},             {"5:60", std::nullopt},
        {"1:60:00", std::nullopt},   {"1:00:60", std::nullopt},
        {"5:", std::nullopt},        {":30", std::nullopt},
        {"1:2:3:4", std::nullopt},   {" \t5:00\u00A0 ", 300},
        {"5 :00", std::nullopt},     {"-5", std::nullopt},
        {"+5", 300},                 {"+-5", std::nullopt},
        {"1.5", std::nullopt},       {"0", 0},
        {"5:00\n", std::nullopt},    {"153722867280912931", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"2562047788015215:59:59", std::nullopt},
        {"\uFF15", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseDuration(c.text), c.seconds) << c.text;
    }
}

struct DistanceCase {
    const char* text;
    std::optional<double> value;
};

TEST(PlanTextTest, ReadsMilesMetresAndMarksWithTheirSuffixes) {
    // The unit is required here. Hexadecimal floats are read (0x1p1 is 1 × 2 = 2) and a minus sign
    // passes, but infinity, NaN and values too large for a double are refused.
    const DistanceCase miles[] = {
        {"1.5 mi", 1.5}, {"1.5mi", 1.5}, {"3 MILES", 3},    {"1 mile", 1},       {"mi", std::nullopt},
        {"1.5", std::nullopt}, {"inf mi", std::nullopt}, {"nan mi", std::nullopt}, {"-1 mi", -1},
        {"1e3 mi", 1000}, {"0x1p1 mi", 2}, {" 2 mi ", 2},  {"1,5 mi", std::nullopt}, {"1e999 mi", std::nullopt},
    };
    for (const auto& c : miles) {
        EXPECT_EQ(parseMiles(c.text), c.value) << c.text;
    }
    // "5 km" also ends in m and must not be taken for metres.
    const DistanceCase meters[] = {
        {"400 m", 400}, {"400m", 400}, {"2 metres", 2}, {"3 meter", 3}, {"5 km", std::nullopt}, {"m", std::nullopt},
    };
    for (const auto& c : meters) {
        EXPECT_EQ(parseMeters(c.text), c.value) << c.text;
    }
    // Here "to" and a space after it are required, while the unit may be left out.
    const DistanceCase marks[] = {
        {"to 9 mi", 9}, {"TO 9 MILES", 9}, {"to 9", 9}, {"to9", std::nullopt}, {"9 mi", std::nullopt},
        {"to  2.5 ", 2.5}, {"to inf", std::nullopt}, {"to x", std::nullopt},
    };
    for (const auto& c : marks) {
        EXPECT_EQ(parseUntilMiles(c.text), c.value) << c.text;
    }
}

TEST(PlanTextTest, ReadsAPointWhateverTheProcessLocale) {
    // German writes a decimal comma, and C functions such as strtod and printf follow this
    // setting. A null return means that the locale is not installed and nothing was changed.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!previous) GTEST_SKIP() << "no German locale here";
    EXPECT_EQ(parseMiles("1.5 mi"), 1.5);
    EXPECT_EQ(formatMiles(1.5), "1.5");
    // The checks above do not stop the test when they fail, so this line is still reached.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(PlanTextTest, WritesDurationsMilesAndMetres) {
    // Hours appear from 3600 on. Division truncates toward zero, so -65 splits into -1 and -5 and
    // both parts carry a sign.
    const std::pair<std::int64_t, const char*> durations[] = {
        {0, "0:00"}, {59, "0:59"}, {300, "5:00"}, {3599, "59:59"}, {3600, "1:00:00"}, {5400, "1:30:00"}, {-65, "-1:-5"},
    };
    for (const auto& [seconds, text] : durations) EXPECT_EQ(formatDuration(seconds), text) << seconds;

    // Trailing zeros go only after the point: 10 and 100 keep theirs, and 0.0004 rounds down to a
    // bare 0.
    const std::pair<double, const char*> miles[] = {
        {1.5, "1.5"}, {2, "2"}, {10, "10"}, {100, "100"}, {0.25, "0.25"}, {0, "0"}, {0.0004, "0"}, {0.1, "0.1"}, {1.2, "1.2"},
    };
    for (const auto& [value, text] : miles) EXPECT_EQ(formatMiles(value), text) << value;

    // At most one decimal is kept, and negative zero loses its sign.
    const std::pair<double, const char*> meters[] = {
        {400, "400"}, {400.5, "400.5"}, {1609.344, "1609.3"}, {-0.0, "0"}, {-200, "-200"},
    };
    for (const auto& [value, text] : meters) EXPECT_EQ(formatMeters(value), text) << value;
    EXPECT_EQ(formatMeters(std::nan("")), "nan");
    // Whole values beyond the 64-bit range are still written as plain whole digits.
    const std::string huge = formatMeters(1e300);
    EXPECT_EQ(huge.find('.'), std::string::npos);
    // Reading the digits back must give exactly the same double, so none of them may be cut off.
    EXPECT_EQ(std::stod(huge), 1e300);
}

}  // namespace
