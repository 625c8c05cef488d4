#include "WorkoutCreator/PlanProfile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>

#include "PlanText/PlanText.hpp"
#include "util/rounding.hpp"

namespace {

constexpr double margin = 12.0;
constexpr double labelBand = 26.0;  // below the plot, for the time labels
constexpr double headroom = 1.15;   // the peak reaches 1/1.15 of the plot's height
constexpr std::size_t maxLabels = 50;

ProfileTone toneOf(double share, bool reachesPeak) {
    if (reachesPeak || share >= 0.9) return ProfileTone::Magenta;
    if (share >= 0.75) return ProfileTone::Amber;
    if (share >= 0.55) return ProfileTone::Lime;
    return ProfileTone::Cyan;
}

std::int64_t cutToWhole(double value) { return rounding::to_int<std::int64_t>(std::trunc(value)); }

std::string peakText(double peak, plan::PlanSport sport) {
    if (sport == plan::PlanSport::Bike) return std::to_string(cutToWhole(peak)) + " W PEAK";
    const std::int64_t s = rounding::to_int<std::int64_t>(plan::METERS_PER_MILE / peak);
    return fmt::format("{}:{:02d} /MI FASTEST", s / 60, s % 60);
}

}  // namespace

double profileLabelInterval(double total) {
    const double interval = total > 7200.0 ? 900.0 : total > 3600.0 ? 600.0 : 300.0;
    const auto labels = [&](double every) { return std::floor((total + 0.5) / every) + 1.0; };
    if (labels(interval) <= maxLabels) return interval;
    return 900.0 * std::ceil((total + 0.5) / (900.0 * (maxLabels - 1)));
}

ProfileLayout PlanProfile::layout(double width, double height) const {
    ProfileLayout out;
    if (steps.empty()) return out;
    const double total = steps.back().cumulative_start + steps.back().duration;
    double peak = 0.0;
    for (const auto& step : steps) peak = std::max({peak, step.start_value, step.end_value});
    const double top = peak * headroom;
    if (!(total > 0.0) || !(top > 0.0) || !std::isfinite(total) || !std::isfinite(top)) return out;

    const double left = margin;
    const double plotWidth = width - 2 * margin;
    const double plotHeight = height - margin - labelBand;
    const double bottom = margin + plotHeight;
    const auto x = [&](double t) { return left + plotWidth * t / total; };
    const auto y = [&](double v) { return bottom - plotHeight * v / top; };

    out.shapes.reserve(steps.size());
    for (const auto& step : steps) {
        const double a = step.cumulative_start;
        const double b = step.cumulative_start + step.duration;
        const double highest = std::max(step.start_value, step.end_value);
        out.shapes.push_back(ProfileShape{
            .corners = {{{x(a), bottom}, {x(a), y(step.start_value)}, {x(b), y(step.end_value)}, {x(b), bottom}}},
            .tone = toneOf(highest / peak, highest == peak),  // its share of the peak
            .opacity = step.erg || sport == plan::PlanSport::Run ? 0.85 : 0.45,
        });
    }

    // Counted rather than added up, so the labels neither drift nor run on.
    const double interval = profileLabelInterval(total);
    for (std::size_t i = 0; i < maxLabels; ++i) {
        const double t = static_cast<double>(i) * interval;
        if (t > total + 0.5) break;
        out.timeLabels.push_back({plan_text::formatDuration(cutToWhole(t)), {x(t), bottom + 9.0}});
    }
    out.peak = ProfileLabel{peakText(peak, sport), {left + plotWidth - 4.0, margin + 4.0}};
    return out;
}
