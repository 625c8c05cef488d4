#pragma once
// The counted extra panels, how a finished workout left the application, and the labels each is counted under.
#include <string_view>

#include "recording/workout_mode.hpp"

namespace usage {

enum class UsagePanel { Landscape, Territory, WebPage, Whiteboard, Countdown, Stopwatch, Other };

enum class UsageOutcome { Pushed, Trashed, Unpushed };

std::string_view panel_key(UsagePanel panel);
std::string_view outcome_label(UsageOutcome outcome);
std::string_view mode_label(recording::WorkoutMode mode);

}  // namespace usage
