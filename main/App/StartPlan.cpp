#include "App/StartPlan.hpp"

#include "PlanLibrary/PlanLibrary.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"

namespace StartPlan {

void fromEnvironment(SensorStore& sensors) {
    const QString path = qEnvironmentVariable("PEDALWICK_START_PLAN");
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
