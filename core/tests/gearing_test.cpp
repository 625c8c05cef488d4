/*
 * Checks the speed computed from rider power, and the ratio and grade computed for 24 virtual
 * gears, against worked values and bounds. The ratio tests come down to one formula, 0.5 *
 * 2^(2(g-1)/23) for gear g. The grade tests build on it: at standstill they compare with the ratio
 * itself, and at speed they fix signs, sample values and limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "gearing/virtual_gears.hpp"
#include "landscape/virtual_speed.hpp"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(VirtualSpeed, SolvesTheFlatRoadForWorkedPowers) {
    const struct {
        double watts;
        double mps;
    } cases[] = {{100, 7.0328}, {200, 9.2740}, {300, 10.8078}};
    for (const auto& c : cases) EXPECT_NEAR(landscape::virtual_speed_mps(c.watts), c.mps, 5e-5) << c.watts;
}

TEST(VirtualSpeed, NoPowerIsStandingStillAndHugePowerStaysUnderTheCeiling) {
    EXPECT_EQ(landscape::virtual_speed_mps(0.0), 0.0);
    EXPECT_EQ(landscape::virtual_speed_mps(-50.0), 0.0);
    EXPECT_EQ(landscape::virtual_speed_mps(NaN), 0.0);
    // Infinite power must land on exactly the value for 20000 W rather than overflow or turn into
    // NaN.
    EXPECT_EQ(landscape::virtual_speed_mps(std::numeric_limits<double>::infinity()),
              landscape::virtual_speed_mps(20000.0));
    const double top = landscape::virtual_speed_mps(20000.0);
    EXPECT_LT(top, 40.0);
    EXPECT_NEAR(top, 39.99999999998, 1e-11);
}

TEST(VirtualGears, CountDefaultAndRatiosAtTheEnds) {
    EXPECT_EQ(gearing::virtual_gear_count(), 24);
    EXPECT_EQ(gearing::virtual_gear_default(), 12);
    // Gear numbers outside 1..24 take the nearest end: 0 gives the ratio of gear 1, and 255 that
    // of gear 24.
    EXPECT_EQ(gearing::virtual_gear_ratio(0), 0.5);
    EXPECT_EQ(gearing::virtual_gear_ratio(1), 0.5);
    EXPECT_EQ(gearing::virtual_gear_ratio(24), 2.0);
    EXPECT_EQ(gearing::virtual_gear_ratio(255), 2.0);
    // Gear 12 is 11 steps above gear 1 and a step is a factor of 2^(2/23), hence 22/23 in the
    // exponent.
    EXPECT_NEAR(gearing::virtual_gear_ratio(12), 0.5 * std::exp2(22.0 / 23.0), 1e-15);
    EXPECT_NEAR(gearing::virtual_gear_ratio(12), 0.97031, 5e-6);
}

TEST(VirtualGears, EachGearIsTheSameStepAboveTheOneBelowAndNoneIsOne) {
    const double step = std::exp2(2.0 / 23.0);
    for (std::uint8_t gear = 2; gear <= 24; ++gear) {
        EXPECT_NEAR(gearing::virtual_gear_ratio(gear) / gearing::virtual_gear_ratio(gear - 1), step, 1e-12);
        EXPECT_NE(gearing::virtual_gear_ratio(gear), 1.0);
    }
    // A ratio of 1 would need 2(g-1)/23 = 1, so g = 12.5: the grade changes sign between gears 12
    // and 13.
    EXPECT_LT(gearing::virtual_gear_grade(12, 7.0), 0.0);
    EXPECT_GT(gearing::virtual_gear_grade(13, 7.0), 0.0);
}

TEST(VirtualGears, GradesMatchTheWorkedTable) {
    // The part added by speed grows with its square: gear 24 gains 4.1134 at speed 5 and 16.4538,
    // four times as much, at 10.
    const struct {
        std::uint8_t gear;
        double at0, at5, at10;
    } cases[] = {
        {1, -0.25, -0.7642, -2.3067},
        {12, -0.0148, -0.0656, -0.2180},
        {13, 0.0153, 0.0709, 0.2377},
        {24, 0.5, 4.6134, 16.9538},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(gearing::virtual_gear_grade(c.gear, 0.0), c.at0, 5e-5) << int(c.gear);
        EXPECT_NEAR(gearing::virtual_gear_grade(c.gear, 5.0), c.at5, 5e-5) << int(c.gear);
        EXPECT_NEAR(gearing::virtual_gear_grade(c.gear, 10.0), c.at10, 5e-5) << int(c.gear);
    }
}

TEST(VirtualGears, StandingStillGradeIsHalfTheRatioExcessAndBadSpeedsStandStill) {
    for (std::uint8_t gear : {0, 1, 7, 12, 13, 24, 200}) {
        const double still = gearing::virtual_gear_grade(gear, 0.0);
        EXPECT_NEAR(still, (gearing::virtual_gear_ratio(gear) - 1.0) * 0.5, 1e-12) << int(gear);
        EXPECT_EQ(gearing::virtual_gear_grade(gear, -3.0), still);
        EXPECT_EQ(gearing::virtual_gear_grade(gear, NaN), still);
    }
}

TEST(VirtualGears, GradesAreClampedToTwentyPercent) {
    EXPECT_EQ(gearing::virtual_gear_grade(24, 15.0), 20.0);
    EXPECT_EQ(gearing::virtual_gear_grade(1, 40.0), -20.0);
    // Both sides of the limit: gear 24 gives about 0.5 + 0.1645 * 10.8^2 = 19.7 here, while at
    // 11.0 the same sum is 20.4 and is cut to 20.
    EXPECT_LT(gearing::virtual_gear_grade(24, 10.8), 20.0);
    EXPECT_EQ(gearing::virtual_gear_grade(24, 11.0), 20.0);
}

}  // namespace
