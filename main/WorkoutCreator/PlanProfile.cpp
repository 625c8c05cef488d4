/*
 * Turns flattened steps into polygons, time labels and a peak label, in canvas coordinates. The
 * layout first finds the total time and the highest value, which set the horizontal and vertical
 * scales, and stops with an empty result when either cannot serve as a divisor. Shapes are then
 * placed on those scales, and labels are tried at growing intervals until their measured widths
 * leave enough room. The text width comes from the caller's function, so spacing is right only if
 * that function measures the font used for drawing.
 */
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
constexpr double labelInset = 4.0;  // the host box's border (2) and a little air
constexpr double labelGap = 6.0;    // the least room between two time labels

// With a peak of 200 watts, a step turns lime at 110, amber at 150 and magenta at 180.
ProfileTone toneOf(double share, bool reachesPeak) {
    if (reachesPeak || share >= 0.9) return ProfileTone::Magenta;
    if (share >= 0.75) return ProfileTone::Amber;
    if (share >= 0.55) return ProfileTone::Lime;
    return ProfileTone::Cyan;
}

std::int64_t cutToWhole(double value) { return rounding::to_int<std::int64_t>(std::trunc(value)); }

std::string peakText(double peak, plan::PlanSport sport) {
    if (sport == plan::PlanSport::Bike) return std::to_string(cutToWhole(peak)) + " W PEAK";
    // A run's values are speeds in meters per second, so the division gives seconds per mile: 3.0
    // becomes 536 seconds, shown as 8:56. The peak must be above 0, which `layout` checks before
    // calling.
    const std::int64_t s = rounding::to_int<std::int64_t>(plan::METERS_PER_MILE / peak);
    return fmt::format("{}:{:02d} /MI FASTEST", s / 60, s % 60);
}

}  // namespace

double profileLabelInterval(double total) {
    const double interval = total > 7200.0 ? 900.0 : total > 3600.0 ? 600.0 : 300.0;
    const auto labels = [&](double every) { return std::floor((total + 0.5) / every) + 1.0; };
    if (labels(interval) <= maxLabels) return interval;
    // The label at 0 takes one of the 50 places, hence 49 intervals. A total of 45000 seconds
    // would need 51 labels at 900, so the interval becomes 1800 and gives 26.
    return 900.0 * std::ceil((total + 0.5) / (900.0 * (maxLabels - 1)));
}

namespace {

// The labels every `interval` seconds, each centred under its time but kept whole inside the canvas; counted
// rather than added up, so that they neither drift nor run on.
std::vector<ProfileLabel> labelsEvery(double interval, double total, double canvasWidth, double left,
                                      double plotWidth, double y, const ProfileLabelWidth& labelWidth,
                                      std::vector<double>& widths) {
    std::vector<ProfileLabel> labels;
    widths.clear();
    for (std::size_t i = 0; i < maxLabels; ++i) {
        const double t = static_cast<double>(i) * interval;
        // The half second lets a label at the very end survive a total slightly below it;
        // `profileLabelInterval` counts with the same allowance.
        if (t > total + 0.5) break;
        std::string text = plan_text::formatDuration(cutToWhole(t));
        const double w = std::max(0.0, labelWidth(text));
        const double centre = left + plotWidth * t / total;
        // A label 30 wide at time 0 moves from centre 12 to 19, which keeps its left edge at the
        // inset. If the canvas is too narrow for both limits, the left one wins.
        const double inside = std::max(labelInset + w / 2, std::min(centre, canvasWidth - labelInset - w / 2));
        labels.push_back({std::move(text), {inside, y}});
        widths.push_back(w);
    }
    return labels;
}

bool apart(const std::vector<ProfileLabel>& labels, const std::vector<double>& widths) {
    for (std::size_t i = 1; i < labels.size(); ++i) {
        // Measured between the facing edges after clamping, since a label pushed inwards comes
        // closer to its neighbour.
        const double gap = (labels[i].anchor.x - widths[i] / 2) - (labels[i - 1].anchor.x + widths[i - 1] / 2);
        if (gap < labelGap) return false;
    }
    return true;
}

// The time labels: the usual interval while its labels fit side by side, else 2, 3, 4, 6, 8, 12 ... times as
// long, so that no label overlaps the next.
std::vector<ProfileLabel> timeLabels(double total, double canvasWidth, double left, double plotWidth, double y,
                                     const ProfileLabelWidth& labelWidth) {
    const double usual = profileLabelInterval(total);
    std::vector<double> widths;
    double factor = 1.0;
    for (int step = 0;; ++step) {
        auto labels = labelsEvery(usual * factor, total, canvasWidth, left, plotWidth, y, labelWidth, widths);
        // The loop ends at the latest when the interval exceeds the total, because then just the
        // label at 0 is left.
        if (labels.size() <= 1 || apart(labels, widths)) return labels;
        factor = step == 0 ? 2.0 : factor * (step % 2 == 1 ? 1.5 : 4.0 / 3.0);
    }
}

}  // namespace

ProfileLayout PlanProfile::layout(double width, double height, const ProfileLabelWidth& labelWidth) const {
    ProfileLayout out;
    if (steps.empty()) return out;
    // Relies on plan order: the last step must be the one that ends the plan.
    const double total = steps.back().cumulative_start + steps.back().duration;
    double peak = 0.0;
    for (const auto& step : steps) peak = std::max({peak, step.start_value, step.end_value});
    const double top = peak * headroom;
    // Written as negations so that a NaN total is refused too.
    if (!(total > 0.0) || !(top > 0.0) || !std::isfinite(total) || !std::isfinite(top)) return out;

    const double left = margin;
    const double plotWidth = width - 2 * margin;
    const double plotHeight = height - margin - labelBand;
    const double bottom = margin + plotHeight;
    const auto x = [&](double t) { return left + plotWidth * t / total; };
    // At a height of 200 the base lies at 174 and the plot is 162 high, so the peak is drawn near
    // 33, leaving room above it for the peak label.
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

    out.timeLabels = timeLabels(total, width, left, plotWidth, bottom + 9.0, labelWidth);
    out.peak = ProfileLabel{peakText(peak, sport), {left + plotWidth - 4.0, margin + 4.0}};
    return out;
}
