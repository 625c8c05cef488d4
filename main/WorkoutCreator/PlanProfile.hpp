#pragma once
// The profile of a plan as the creator shows it above the step list: time runs left to right, each flattened
// step is a shape as high as its target (watts for a bike, speed for a run), ramps slope, the colour tells
// how hard a step is next to the hardest, time labels run along the bottom and the peak is named in the top
// right corner. This is the layout alone, free of Qt: the canvas paints it with the theme.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan_step.hpp"

// How hard a step is next to the plan's peak, in rising order; the canvas gives each its theme colour.
enum class ProfileTone { Cyan, Lime, Amber, Magenta };

struct ProfilePoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const ProfilePoint&) const = default;
};

// A closed polygon: base at the step's start, top at its start value, top at its end value, base at its end.
struct ProfileShape {
    std::array<ProfilePoint, 4> corners{};
    ProfileTone tone = ProfileTone::Cyan;
    double opacity = 0.85;
};

struct ProfileLabel {
    std::string text;
    ProfilePoint anchor;  // time labels: their centre; the peak label: its top-right corner
};

// The width of a time label's text as the canvas draws it.
using ProfileLabelWidth = std::function<double(const std::string& text)>;

struct ProfileLayout {
    std::vector<ProfileShape> shapes;
    std::vector<ProfileLabel> timeLabels;
    std::optional<ProfileLabel> peak;  // absent when nothing is drawn

    bool empty() const { return shapes.empty(); }
};

struct PlanProfile {
    std::vector<plan::PlanStep> steps{};  // flattened, in plan order
    plan::PlanSport sport = plan::PlanSport::Bike;

    // What to draw in a canvas of this size; empty without steps, or when the plan's total time or every
    // value is 0. Time labels lie whole inside the canvas and apart: where the usual interval's labels would
    // touch, fewer of them at a longer interval.
    ProfileLayout layout(double width, double height, const ProfileLabelWidth& labelWidth) const;

    bool operator==(const PlanProfile&) const = default;
};

// Seconds between time labels for a plan of `total` seconds when they have room: 300, 600 beyond an hour, 900
// beyond two hours, widened in steps of 900 so that a plan never gets more than 50 labels.
double profileLabelInterval(double total);
