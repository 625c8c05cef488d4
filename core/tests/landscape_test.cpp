/*
 * Plays timed sequences of rider readings into the landscape travel and checks the metres covered
 * so far and the current speed after each one. The travel object remembers the previous update, so
 * the steps of a table depend on each other and their order matters. The tables show which reading
 * drives the movement: speed first, then the distance readout, then power through the virtual
 * speed.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "landscape/landscape_travel.hpp"
#include "landscape/virtual_speed.hpp"

namespace {

using landscape::LandscapeTravel;
using landscape::Travel;
using landscape::TravelInput;

constexpr auto none = std::nullopt;

// The input lists time, distance readout, speed and power. The expected metres are the running
// total, not the gain of the step.
struct Step {
    TravelInput input;
    Travel expected;
};

// Continues from the state the object is already in, so a second call can follow a reset.
void run(LandscapeTravel& travel, const std::vector<Step>& steps) {
    for (const auto& s : steps) {
        const Travel got = travel.update(s.input);
        EXPECT_NEAR(got.meters, s.expected.meters, 1e-9) << "at " << s.input.now;
        EXPECT_NEAR(got.speed_mps, s.expected.speed_mps, 1e-9) << "at " << s.input.now;
    }
}

TEST(LandscapeTravel, SpeedIsIntegratedOverStepsOfAtMostTwoSeconds) {
    auto travel = LandscapeTravel::create();
    // A step uses the speed that arrives with it: from 10 to 10.5 adds 0.5 * 4 = 2. Going back to
    // 9 also moves the time reference, or the last step, 0.5 * 2 = 1, would add nothing.
    run(*travel, {
                     {{0, none, 3.0, none}, {0, 3}},          // the first update moves nothing
                     {{10, none, 3.0, none}, {6, 3}},         // a 10 s gap counts 2 s
                     {{10.5, none, 4.0, none}, {8, 4}},
                     {{9, none, 4.0, none}, {8, 4}},          // a step backwards counts 0
                     {{9.5, none, -2.0, none}, {8, 0}},       // negative speed counts 0
                     {{10, none, std::numeric_limits<double>::quiet_NaN(), none}, {8, 0}},
                     {{10.5, 500.0, 2.0, 300.0}, {9, 2}},     // speed wins over distance and power
                 });
}

TEST(LandscapeTravel, DistanceReadoutsMoveOnlyForward) {
    auto travel = LandscapeTravel::create();
    // Gains are differences between readouts, 104 - 100 = 4 and later 50 - 5 = 45, and the
    // reported speed stays 0 meanwhile.
    run(*travel, {
                     {{0, 100.0, none, none}, {0, 0}},
                     {{0.5, 104.0, none, none}, {4, 0}},
                     {{1.0, 104.0, none, none}, {4, 0}},
                     {{1.5, 0.0, none, none}, {4, 0}},  // the readout went back: a new reference
                     {{2.0, 5.0, none, none}, {9, 0}},
                     {{2.5, 50.0, none, 250.0}, {54, 0}},  // a readout wins over power
                 });
}

TEST(LandscapeTravel, AReadoutAfterAnUpdateWithoutOneStartsAFreshReference) {
    auto travel = LandscapeTravel::create();
    // The 110 adds nothing, because the update before it had no readout and the 10 since 100 may
    // overlap the metre already counted from speed.
    run(*travel, {
                     {{0, 100.0, none, none}, {0, 0}},
                     {{0.5, none, 2.0, none}, {1, 2}},
                     {{1.0, 110.0, none, none}, {1, 0}},
                     {{1.5, 112.0, none, none}, {3, 0}},
                 });
}

TEST(LandscapeTravel, PowerAloneMovesAtTheVirtualSpeed) {
    auto travel = LandscapeTravel::create();
    const double v200 = landscape::virtual_speed_mps(200.0);
    EXPECT_NEAR(v200, 9.27398, 1e-5);
    run(*travel, {
                     {{0, none, none, 200.0}, {0, v200}},
                     {{0.5, none, none, 200.0}, {0.5 * v200, v200}},
                     {{1.0, none, none, 0.0}, {0.5 * v200, 0}},
                     {{1.5, none, none, none}, {0.5 * v200, 0}},  // nothing at all: the scene holds
                 });
}

TEST(LandscapeTravel, ResetStartsAgainFromZero) {
    auto travel = LandscapeTravel::create();
    run(*travel, {{{0, none, 5.0, none}, {0, 5}}, {{1, none, 5.0, none}, {5, 5}}});
    travel->reset();
    // The first update after the reset again moves nothing, and the next adds 1 s * 5 = 5 to a
    // total of zero.
    run(*travel, {{{2, 10.0, none, none}, {0, 0}}, {{3, none, 5.0, none}, {5, 5}}});
}

}  // namespace
