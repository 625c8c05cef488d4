#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "PlanText/PlanText.hpp"

using namespace plan_text;

namespace {

struct DurationCase {
    const char16_t* text;
    std::optional<std::int64_t> seconds;
};

TEST(PlanTextTest, ReadsDurationsAsMinutesOrClockForms) {
    const DurationCase cases[] = {
        {u"", std::nullopt},          {u"5", 300},
        {u"5:00", 300},               {u"1:30:00", 5400},
        {u"90:00", 5400},             {u"5:5", 305},
        {u"1:2:3", 3723},             {u"5:60", std::nullopt},
        {u"1:60:00", std::nullopt},   {u"1:00:60", std::nullopt},
        {u"5:", std::nullopt},        {u":30", std::nullopt},
        {u"1:2:3:4", std::nullopt},   {u" \t5:00\u00A0 ", 300},
        {u"5 :00", std::nullopt},     {u"-5", std::nullopt},
        {u"+5", 300},                 {u"+-5", std::nullopt},
        {u"1.5", std::nullopt},       {u"0", 0},
        {u"5:00\n", std::nullopt},    {u"153722867280912931", std::nullopt},
        {u"99999999999999999999", std::nullopt}, {u"2562047788015215:59:59", std::nullopt},
        {u"\uFF15", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(parseDuration(text), c.seconds) << text.toStdString();
    }
}

struct DistanceCase {
    const char16_t* text;
    std::optional<double> value;
};

TEST(PlanTextTest, ReadsMilesMetresAndMarksWithTheirSuffixes) {
    const DistanceCase miles[] = {
        {u"1.5 mi", 1.5}, {u"1.5mi", 1.5}, {u"3 MILES", 3},    {u"1 mile", 1},       {u"mi", std::nullopt},
        {u"1.5", std::nullopt}, {u"inf mi", std::nullopt}, {u"nan mi", std::nullopt}, {u"-1 mi", -1},
        {u"1e3 mi", 1000}, {u"0x1p1 mi", 2}, {u" 2 mi ", 2},  {u"1,5 mi", std::nullopt}, {u"1e999 mi", std::nullopt},
    };
    for (const auto& c : miles) {
        EXPECT_EQ(parseMiles(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
    }
    const DistanceCase meters[] = {
        {u"400 m", 400}, {u"400m", 400}, {u"2 metres", 2}, {u"3 meter", 3}, {u"5 km", std::nullopt}, {u"m", std::nullopt},
    };
    for (const auto& c : meters) {
        EXPECT_EQ(parseMeters(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
    }
    const DistanceCase marks[] = {
        {u"to 9 mi", 9}, {u"TO 9 MILES", 9}, {u"to 9", 9}, {u"to9", std::nullopt}, {u"9 mi", std::nullopt},
        {u"to  2.5 ", 2.5}, {u"to inf", std::nullopt}, {u"to x", std::nullopt},
    };
    for (const auto& c : marks) {
        EXPECT_EQ(parseUntilMiles(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(PlanTextTest, ReadsAPointWhateverTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!previous) GTEST_SKIP() << "no German locale here";
    EXPECT_EQ(parseMiles(QStringLiteral("1.5 mi")), 1.5);
    EXPECT_EQ(formatMiles(1.5), QStringLiteral("1.5"));
    std::setlocale(LC_NUMERIC, "C");
}

TEST(PlanTextTest, WritesDurationsMilesAndMetres) {
    const std::pair<std::int64_t, const char*> durations[] = {
        {0, "0:00"}, {59, "0:59"}, {300, "5:00"}, {3599, "59:59"}, {3600, "1:00:00"}, {5400, "1:30:00"}, {-65, "-1:-5"},
    };
    for (const auto& [seconds, text] : durations) EXPECT_EQ(formatDuration(seconds), QString(text)) << seconds;

    const std::pair<double, const char*> miles[] = {
        {1.5, "1.5"}, {2, "2"}, {10, "10"}, {100, "100"}, {0.25, "0.25"}, {0, "0"}, {0.0004, "0"}, {0.1, "0.1"}, {1.2, "1.2"},
    };
    for (const auto& [value, text] : miles) EXPECT_EQ(formatMiles(value), QString(text)) << value;

    const std::pair<double, const char*> meters[] = {
        {400, "400"}, {400.5, "400.5"}, {1609.344, "1609.3"}, {-0.0, "0"}, {-200, "-200"},
    };
    for (const auto& [value, text] : meters) EXPECT_EQ(formatMeters(value), QString(text)) << value;
    EXPECT_EQ(formatMeters(std::nan("")), QStringLiteral("nan"));
    // Whole values beyond the 64-bit range are still written as plain whole digits.
    const QString huge = formatMeters(1e300);
    EXPECT_FALSE(huge.contains(u'.'));
    EXPECT_EQ(huge.toDouble(), 1e300);
}

}  // namespace
