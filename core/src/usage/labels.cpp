/*
 * Turns three enums into the fixed labels they are counted under. No switch has a default label;
 * the return after it covers a value that no case names. The returned views point at string
 * literals, so a caller may keep them.
 */
#include "usage/labels.hpp"

namespace usage {

std::string_view panel_key(UsagePanel panel) {
    switch (panel) {
        case UsagePanel::Landscape: return "landscape";
        case UsagePanel::Territory: return "territory";
        case UsagePanel::WebPage: return "webPage";
        case UsagePanel::Whiteboard: return "whiteboard";
        case UsagePanel::Countdown: return "countdown";
        case UsagePanel::Stopwatch: return "stopwatch";
        case UsagePanel::Other: return "other";
    }
    return "other";
}

std::string_view outcome_label(UsageOutcome outcome) {
    switch (outcome) {
        case UsageOutcome::Pushed: return "pushed";
        case UsageOutcome::Trashed: return "trashed";
        case UsageOutcome::Unpushed: return "unpushed";
    }
    return "unpushed";
}

std::string_view mode_label(recording::WorkoutMode mode) {
    switch (mode) {
        case recording::WorkoutMode::Running: return "run";
        case recording::WorkoutMode::Biking: return "ride";
        case recording::WorkoutMode::MockSwim: return "swim";
    }
    // A mode that matches no case is counted as a ride.
    return "ride";
}

}  // namespace usage
