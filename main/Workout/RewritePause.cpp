/*
 * Keeps a single due time, set by a failure and used up by the first `take` that reaches it.
 */
#include "Workout/RewritePause.hpp"

#include <algorithm>

void RewritePause::failed(double now) {
    // Uses the pause before it doubles: failures at 10 s and 11 s fall due at 11 s and 13 s.
    dueAt_ = now + pause_;
    pause_ = std::min(pause_ * 2.0, kLongestPauseSeconds);
}

void RewritePause::clear() {
    dueAt_.reset();
    pause_ = kFirstPauseSeconds;
}

bool RewritePause::take(double now) {
    if (!dueAt_ || now < *dueAt_) return false;
    dueAt_.reset();
    return true;
}
