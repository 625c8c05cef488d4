#pragma once
// The FTP a test plan measured: a factor of the best average power held over the test's window.
#include <cstdint>
#include <optional>
#include <span>

#include "plan/ftp_test.hpp"
#include "recording/workout_sample.hpp"

namespace recording {

struct FtpEstimate {
    plan::FtpTest test = plan::FtpTest::Ramp;
    std::int32_t ftp_watts = 0;
    double best_watts = 0;  // two decimals
    std::uint32_t window_seconds = 0;
    double factor = 0;

    bool operator==(const FtpEstimate&) const = default;
};

// Ramp: 0.75 of the best 60 s; TwentyMinute: 0.95 of the best 1200 s. Absent without a test, when no window
// was ever full (a test abandoned early) or when the best window's average is not above 0.
std::optional<FtpEstimate> estimate_ftp(std::optional<plan::FtpTest> test, std::span<const WorkoutSample> samples);

}  // namespace recording
