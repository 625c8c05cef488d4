/*
 * Feeds a table of texts to text::parse_decimal and compares each result with the expected double
 * or with no value, then checks NaN apart from the table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "text/parse_decimal.hpp"

TEST(ParseDecimal, NumbersWordsAndRefusals) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // The whole text has to be a number, so "1 " and "1.2.3" give no value. A number too large or
    // too small is still accepted: 1e400 becomes infinity and 1e-400 becomes 0, while 1e-320 must
    // survive as a subnormal.
    const Case cases[] = {
        {"0.75", 0.75},   {"600", 600},     {"+1", 1},         {"-1.5", -1.5},     {".5", 0.5},
        {"5.", 5},        {"1e3", 1000},    {"1E-3", 0.001},   {"2.5e+1", 25},     {"007", 7},
        {"inf", inf},     {"-Infinity", -inf}, {"+INF", inf},  {"1e400", inf},     {"-1e400", -inf},
        {"1e-400", 0},    {"0e99999999999", 0}, {"0.000000000000000000000000001e-400", 0},
        {"123456789012345678901234567890e-20", 1234567890.1234567890123456789},
        {"1e-320", 1e-320},
        {"", std::nullopt}, {"abc", std::nullopt}, {".", std::nullopt},  {"+", std::nullopt},
        {"e5", std::nullopt}, {"1e", std::nullopt}, {"1e+", std::nullopt}, {"1.2.3", std::nullopt},
        {"0x10", std::nullopt}, {"1,5", std::nullopt}, {"1_000", std::nullopt}, {" 1", std::nullopt},
        {"1 ", std::nullopt}, {"+-1", std::nullopt}, {"--1", std::nullopt}, {"nan(1)", std::nullopt},
        {"infinit", std::nullopt}, {"1f", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(text::parse_decimal(c.text), c.expected) << c.text;
    // NaN is unequal to itself, so EXPECT_EQ in the table could never pass for it.
    const auto nan = text::parse_decimal("NaN");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
    EXPECT_TRUE(std::isnan(*text::parse_decimal("-nan")));
}
