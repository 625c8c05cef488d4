#pragma once
// Turns the published readings into what each built-in panel shows; nothing means the panel is hidden now.
// A pure function of its inputs: it keeps nothing between runs.
#include <optional>
#include <vector>

#include "Layout/PanelID.hpp"
#include "Panels/PanelContent.hpp"
#include "SensorStore/SensorSnapshot.hpp"
#include "recording/workout_mode.hpp"

std::optional<PanelContent> panelContent(PanelID id, const SensorSnapshot& s, const ErgReadout& erg,
                                         const DistanceUnits& units, const StepSound& sound, const ClockPeek& peek);

// The clock of the current plan step, shown by the Elapsed and Plan panels.
PanelClock planStepClock(const SensorSnapshot& s);

// Empty, or the one "Steps" section listing every plan step.
std::vector<PanelSection> planStepsSection(const SensorSnapshot& s, std::optional<recording::WorkoutMode> mode);
