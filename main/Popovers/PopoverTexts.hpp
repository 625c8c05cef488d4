#pragma once
#include <QString>

#include "plan/plan_step.hpp"

// The texts of the toolbar's popovers that depend on the state they show, shared by the models and tests.
namespace PopoverTexts {

inline const QString noPlanFiles = QStringLiteral("NO .JSON OR .ZWO FILES IN ~/.config/pedalwick/workouts");
inline const QString switchPlan = QStringLiteral("SWITCH PLAN");
inline const QString startAPlan = QStringLiteral("START A PLAN");
inline const QString endPlanRun = QStringLiteral("End plan · Free run");
inline const QString endPlanRide = QStringLiteral("End plan · Free ride");
inline const QString shownSuffix = QStringLiteral(" · On");
inline const QString deleteInformative = QStringLiteral("The plan moves to the Trash.");
// The account popover's Strava and FTP rows while signed in and the user has not loaded.
inline const QString loadingUser = QStringLiteral("loading…");

inline QString wrongSport(plan::PlanSport sport) {
    return QStringLiteral("That plan is for a ") +
           (sport == plan::PlanSport::Bike ? QStringLiteral("ride") : QStringLiteral("run"));
}
inline QString deleteQuestion(const QString& name) { return QStringLiteral("Delete ") + name + u'?'; }
inline QString deleted(const QString& path) { return QStringLiteral("Deleted ") + path; }
inline QString cannotDelete(const QString& path, const QString& error) {
    return QStringLiteral("Cannot delete ") + path + QStringLiteral(": ") + error;
}

}  // namespace PopoverTexts
