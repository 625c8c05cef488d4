/*
 * Pins down how doubles become integers or short decimals, and how a result holds either a value
 * or an error. Halves move away from zero in both kinds of rounding, but NaN becomes 0 as an
 * integer and stays NaN as a decimal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "util/result.hpp"
#include "util/rounding.hpp"

TEST(Rounding, HalfAwayFromZeroSaturatingAndNanToZero) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double in;
        std::int64_t i64;
        std::int16_t i16;
        std::uint8_t u8;
    };
    // Each width saturates at its own limits after rounding: 255.5 is 256 in the two wider types
    // but 255 in eight bits, and negative values become 0 when unsigned. The 9.3e18 rows lie just
    // beyond the 64-bit range.
    const Case cases[] = {
        {0.0, 0, 0, 0},
        {0.5, 1, 1, 1},
        {-0.5, -1, -1, 0},
        {1.49999, 1, 1, 1},
        {2.5, 3, 3, 3},
        {-2.5, -3, -3, 0},
        {254.5, 255, 255, 255},
        {255.5, 256, 256, 255},
        {32767.4, 32767, 32767, 255},
        {32767.5, 32768, 32767, 255},
        {-32768.6, -32769, -32768, 0},
        {9.3e18, INT64_MAX, INT16_MAX, 255},
        {-9.3e18, INT64_MIN, INT16_MIN, 0},
        {inf, INT64_MAX, INT16_MAX, 255},
        {-inf, INT64_MIN, INT16_MIN, 0},
        {nan, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rounding::to_int<std::int64_t>(c.in), c.i64) << c.in;
        EXPECT_EQ(rounding::to_int<std::int16_t>(c.in), c.i16) << c.in;
        EXPECT_EQ(rounding::to_int<std::uint8_t>(c.in), c.u8) << c.in;
    }
}

// 4.25 and -0.125 are exact in binary, so they are true ties.
TEST(Rounding, ToDecimalsHalfAwayFromZero) {
    EXPECT_EQ(rounding::to_decimals(1234.56, 1), 1234.6);
    EXPECT_EQ(rounding::to_decimals(4.25, 1), 4.3);
    EXPECT_EQ(rounding::to_decimals(-0.125, 2), -0.13);
    EXPECT_EQ(rounding::to_decimals(187.5, 0), 188.0);
    EXPECT_EQ(rounding::to_decimals(281.4, 2), 281.4);
    EXPECT_TRUE(std::isnan(rounding::to_decimals(std::nan(""), 2)));
}

TEST(Result, HoldsAValueOrATypedError) {
    Result<int, std::string> good = 4;
    Result<int, std::string> bad = Err{std::string("broken")};
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 4);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "broken");
}
