// The texts exchanged with the landscape scene: the update call and its numbers, the frame statistics answer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "landscape/scene_bridge.hpp"

namespace {

TEST(LandscapeBridgeTest, NumbersAreTheShortestRoundTripAndAlwaysValidJavaScript) {
    // Whole values keep ".0" up to 2^53 - 1, and 2^53 itself already takes an exponent. At the low
    // end 0.0001 is still positional and 5e-05 is not. NaN and Infinity are spelled as the
    // JavaScript globals, so the call still parses.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0"},
        {1234.5, "1234.5"},
        {1000.0, "1000.0"},
        {1609.344, "1609.344"},
        {0.1, "0.1"},
        {0.0001, "0.0001"},
        {5e-05, "5e-05"},
        {-2.5, "-2.5"},
        {9007199254740991.0, "9007199254740991.0"},
        {9007199254740992.0, "9.007199254740992e+15"},
        {1e16, "1e+16"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(landscape::scene_number(value), text) << value;
}

TEST(LandscapeBridgeTest, TheUpdateCallCarriesDistanceModeAndUnit) {
    // The flag picks the last two arguments together: 1000.0 metres with 'km', or 1609.344 with
    // 'mi'.
    EXPECT_EQ(landscape::update_call(1234.5, "ride", true), "pedalwickLandscape.update(1234.5, 'ride', 1000.0, 'km')");
    EXPECT_EQ(landscape::update_call(5000.0, "run", false), "pedalwickLandscape.update(5000.0, 'run', 1609.344, 'mi')");
    EXPECT_EQ(landscape::update_call(0.0, "none", true), "pedalwickLandscape.update(0.0, 'none', 1000.0, 'km')");
}

TEST(LandscapeBridgeTest, FrameStatisticsNeedExactlyThreeNumbers) {
    using Stats = landscape::FrameStats;
    // The answer is split at commas, and pieces that aren't whole unsigned 32-bit numbers are
    // dropped before counting. So "4294967296,1,2,3" loses its overflowing first piece and leaves
    // three, while "1800, 12,3" loses " 12" for its space and leaves two, which is refused.
    const std::pair<const char*, std::optional<Stats>> cases[] = {
        {"1800,12,3", Stats{1800, 12, 3}},
        {"1800,12", std::nullopt},
        {"1800,,12,3", Stats{1800, 12, 3}},
        {",1800,12,3,", Stats{1800, 12, 3}},
        {"1800,x,12,3", Stats{1800, 12, 3}},
        {"1800, 12,3", std::nullopt},
        {"+1800,-0,3", Stats{1800, 0, 3}},
        {"1800,-1,12,3", Stats{1800, 12, 3}},
        {"4294967295,0,0", Stats{4294967295u, 0, 0}},
        {"4294967296,1,2,3", Stats{1, 2, 3}},
        {"1800,12,3,4", std::nullopt},
        {"", std::nullopt},
        {"+,-,1,2,3", Stats{1, 2, 3}},
    };
    for (const auto& [answer, stats] : cases) EXPECT_EQ(landscape::parse_frame_stats(answer), stats) << answer;
}

}  // namespace
