// The pause before a target or grade the trainer did not take is written again: 1, 2, 4, then every 8 s.
#include <gtest/gtest.h>

#include "Workout/RewritePause.hpp"

TEST(RewritePause, GrowsOneTwoFourThenEightAndStartsAgainOnceTaken) {
    RewritePause pause;
    EXPECT_FALSE(pause.owed());
    double now = 100.0;
    for (const double seconds : {1.0, 2.0, 4.0, 8.0, 8.0, 8.0}) {
        pause.failed(now);
        EXPECT_TRUE(pause.owed());
        EXPECT_FALSE(pause.take(now + seconds - 0.01)) << seconds;
        EXPECT_TRUE(pause.take(now + seconds)) << seconds;
        EXPECT_FALSE(pause.take(now + seconds + 1.0)) << "taken once, then it waits for the next failure";
        now += seconds;
    }
    pause.clear();
    EXPECT_FALSE(pause.owed());
    pause.failed(now);
    EXPECT_FALSE(pause.take(now + 0.99));
    EXPECT_TRUE(pause.take(now + 1.0)) << "the first pause again";
}
