/*
 * Starts a workout at launch from environment variables, by mode or from a plan file. Both entry
 * points read their variable through one helper, which yields an empty string when it is unset or
 * when a workout is waiting to be pushed.
 */
#include "App/StartPlan.hpp"

#include "PlanLibrary/PlanLibrary.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"

namespace StartPlan {

namespace {

// The variable's value, unless a workout waits to be pushed: a start would drop it without a question.
QString request(const SensorStore& sensors, const char* variable) {
    const QString value = qEnvironmentVariable(variable);
    // An empty variable returns before the pending workout matters, so the warning appears only
    // when a start was really requested.
    if (value.isEmpty() || !sensors.hasPendingPush()) return value;
    appWarn("app", QStringLiteral("%1 ignored: a workout is waiting to be pushed").arg(QLatin1String(variable)));
    return {};
}

}  // namespace

void modeFromEnvironment(SensorStore& sensors) {
    sensors.startWorkoutNamed(request(sensors, "PEDALWICK_START_WORKOUT"));
}

void fromEnvironment(SensorStore& sensors) {
    const QString path = request(sensors, "PEDALWICK_START_PLAN");
    if (path.isEmpty()) return;
    plan::PlanResult loaded = PlanLibrary::load(path);
    if (!loaded.ok()) {
        appWarn("workout", QStringLiteral("PEDALWICK_START_PLAN: %1")
                               .arg(cleanOutsideText(QString::fromStdString(loaded.error().message()))));
        return;
    }
    sensors.startWorkout(std::move(loaded).value());
}

}  // namespace StartPlan
