#pragma once
// When a target or a grade the trainer did not take is written again: after a pause of 1 s, then 2, 4, and
// every 8 s while the failures go on, until the trainer takes one. One rewrite is owed at a time.
#include <optional>

class RewritePause {
public:
    static constexpr double kFirstPauseSeconds = 1.0;
    static constexpr double kLongestPauseSeconds = 8.0;

    // A write failed at `now`: the rewrite is due after the pause, which grows for the next failure.
    void failed(double now);
    // The trainer took a write, or what is to be written is new: nothing is owed, and the next pause is the first.
    void clear();
    // Whether the owed rewrite is due at `now`; once due it is taken, and the next one waits for a failure.
    bool take(double now);
    bool owed() const { return dueAt_.has_value(); }

private:
    std::optional<double> dueAt_;
    double pause_ = kFirstPauseSeconds;
};
