#pragma once
// The pieces of panel content that do not depend on the readings' record: number and target texts, the
// FTP line, the rows of the plan's steps and the ERG panel.
#include <QString>
#include <optional>

#include "Panels/PanelContent.hpp"
#include "plan/plan_step.hpp"
#include "recording/ftp_estimate.hpp"
#include "recording/workout_mode.hpp"

namespace panel_parts {

// Fixed decimals with a point; a value written as a whole number rounds halves away from zero.
QString fixed(double value, int decimals);
// A target in a workout mode: "08:56 /mi", "250 W", or empty in a mock swim.
QString targetText(double value, recording::WorkoutMode mode);
// "75% of 320 W best 1 min"
QString ftpDetail(const recording::FtpEstimate& estimate);
// One step of the plan as a row: its label, and its length and target.
PanelSectionRow stepRow(const plan::PlanStep& step, int index, std::optional<recording::WorkoutMode> mode);
PanelContent simple(QString title, QString value, QString unit, QString detail = {});
// The ERG panel for a workout that is running (and in which mode), or nothing.
std::optional<PanelContent> ergPanel(bool workoutActive, std::optional<recording::WorkoutMode> mode,
                                     const ErgReadout& erg);
// The Distance panel's reading and its MI/KM chips.
PanelContent mileage(double meters, bool fromMachine, const DistanceUnits& units);
// The step clock's value when a distance is left in the step.
QString metresLeft(double meters, bool inMeters);

}  // namespace panel_parts
