// Reads arbitrary bytes as a plan file that the workout creator opens as a draft. A draft that reads must
// survive every edit of the sport and the miles toggle, and write back, for either sport, either as plan JSON
// that the creator reads again or as a refusal that names a step; the profile of what the core accepts keeps
// its labels bounded and apart.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "WorkoutCreator/DraftPlan.hpp"
#include "WorkoutCreator/PlanProfile.hpp"
#include "plan/workout_plan.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void writesBack(const DraftPlan& draft) {
    const auto text = draft.json();
    if (!text.ok()) {
        require(text.error().message().starts_with("Step "));
        return;
    }
    require(text.value().ends_with("}\n"));
    require(DraftPlan::from(text.value()).has_value());
    const auto checked = plan::WorkoutPlan::parse(text.value(), std::nullopt);
    if (!checked.ok()) return;
    // A monospaced face of 6 points a character.
    const auto width = [](const std::string& label) { return 6.0 * static_cast<double>(label.size()); };
    const auto layout = PlanProfile{checked.value()->steps(), checked.value()->sport()}.layout(600, 190, width);
    require(layout.timeLabels.size() <= 50);
    for (std::size_t i = 1; i < layout.timeLabels.size(); ++i) {
        const ProfileLabel& a = layout.timeLabels[i - 1];
        const ProfileLabel& b = layout.timeLabels[i];
        require(b.anchor.x - width(b.text) / 2 > a.anchor.x + width(a.text) / 2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto draft = DraftPlan::from(text);
    if (!draft) return 0;
    writesBack(*draft);

    DraftPlan switched = *draft;
    switched.switchSport(draft->sport == plan::PlanSport::Bike ? plan::PlanSport::Run : plan::PlanSport::Bike);
    writesBack(switched);

    DraftPlan toggled = *draft;
    for (DraftEntry& entry : toggled.entries) {
        for (DraftStep& step : entry.steps) step.toggleMiles();
    }
    writesBack(toggled);
    return 0;
}
