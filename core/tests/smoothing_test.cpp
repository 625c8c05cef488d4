#include <gtest/gtest.h>

#include <vector>

#include "smoothing/power_smoother.hpp"

namespace {

TEST(PowerSmoother, MeanOfTheLastThreeSecondsFallingToZero) {
    auto smoother = smoothing::PowerSmoother::create();
    EXPECT_EQ(smoother->watts(0.0), 0.0);
    smoother->add(10.0, 200.0);
    smoother->add(11.0, 300.0);
    const struct {
        double now;
        double watts;
    } reads[] = {
        {11.5, 250.0},
        {12.999, 250.0},
        {13.0, 300.0},  // the reading at 10 is exactly 3 s old
        {13.999, 300.0},
        {14.0, 0.0},
    };
    for (const auto& r : reads) EXPECT_DOUBLE_EQ(smoother->watts(r.now), r.watts) << r.now;
}

TEST(PowerSmoother, AddingTrimsOldReadingsAndKeepsTheNewOne) {
    auto smoother = smoothing::PowerSmoother::create();
    smoother->add(0.0, 1000.0);
    smoother->add(1.0, 100.0);
    smoother->add(3.0, 200.0);  // the reading at 0 goes
    EXPECT_DOUBLE_EQ(smoother->watts(3.0), 150.0);
    smoother->add(100.0, 50.0);  // a reading after a long silence stands alone
    EXPECT_DOUBLE_EQ(smoother->watts(100.0), 50.0);
    // Trimming persists: an earlier `now` afterwards does not bring readings back.
    EXPECT_DOUBLE_EQ(smoother->watts(3.0), 50.0);
}

TEST(PowerSmoother, ResetEmptiesTheWindow) {
    auto smoother = smoothing::PowerSmoother::create();
    smoother->add(5.0, 250.0);
    smoother->reset();
    EXPECT_EQ(smoother->watts(5.0), 0.0);
    smoother->add(6.0, 120.0);
    EXPECT_DOUBLE_EQ(smoother->watts(6.5), 120.0);
}

}  // namespace
