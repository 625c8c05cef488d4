#include "recording/ftp_estimate.hpp"

#include <cmath>

#include "util/rounding.hpp"
#include "util/saturating.hpp"

namespace recording {

std::optional<FtpEstimate> estimate_ftp(std::optional<plan::FtpTest> test, std::span<const WorkoutSample> samples) {
    if (!test || samples.empty()) return std::nullopt;
    const bool ramp = *test == plan::FtpTest::Ramp;
    const std::int64_t window = ramp ? 60 : 1200;

    // One pass with a running sum over samples i..j, every sample counted whatever its engine flag. With one
    // sample a second a full window holds exactly `window` samples.
    std::optional<double> best;
    double sum = 0;
    std::size_t i = 0;
    for (std::size_t j = 0; j < samples.size(); ++j) {
        sum += samples[j].power_watts;
        while (saturating::subtract(samples[j].t, samples[i].t) >= window) {
            sum -= samples[i].power_watts;
            ++i;
        }
        const bool full = i > 0 || saturating::subtract(samples[j].t, samples[0].t) >= window - 1;
        if (!full) continue;
        const double mean = sum / static_cast<double>(j - i + 1);
        if (!std::isnan(mean) && (!best || mean > *best)) best = mean;
    }
    if (!best || !(*best > 0)) return std::nullopt;

    const double factor = ramp ? 0.75 : 0.95;
    return FtpEstimate{
        .test = *test,
        .ftp_watts = rounding::to_int<std::int32_t>(*best * factor),
        .best_watts = rounding::to_decimals(*best, 2),
        .window_seconds = static_cast<std::uint32_t>(window),
        .factor = factor,
    };
}

}  // namespace recording
