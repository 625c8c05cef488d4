/*
 * Converts the snapshot's optionals, enum values and plan steps into the QVariants that QML reads.
 * An absent value becomes an invalid QVariant throughout, and ftpEstimateValue is shared with the
 * store's FTP prompt so that both give the same map.
 */
#include "SensorStore/SensorSnapshot.hpp"

namespace {

// Keeps absent apart from zero: an empty optional gives an invalid QVariant, while a present 0
// stays a valid 0.
template <typename T>
QVariant optionalValue(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

}  // namespace

QVariant SensorSnapshot::workoutModeValue() const {
    if (!workoutMode) return {};
    switch (*workoutMode) {
    case recording::WorkoutMode::Running: return QStringLiteral("Running");
    case recording::WorkoutMode::Biking: return QStringLiteral("Biking");
    case recording::WorkoutMode::MockSwim: return QStringLiteral("MockSwim");
    }
    // Reached by a value that matches none of the cases, which then reads like a missing mode.
    return {};
}

QVariant SensorSnapshot::workoutStartedAtValue() const { return optionalValue(workoutStartedAt); }
QVariant SensorSnapshot::planNextTargetValue() const { return optionalValue(planNextTarget); }
QVariant SensorSnapshot::planRemainingMetersValue() const { return optionalValue(planRemainingMeters); }

QVariantList SensorSnapshot::planStepsValue() const {
    QVariantList out;
    for (const plan::PlanStep& step : planSteps) {
        // The keys are the same for each step; a missing name or distance leaves its key in place
        // with an invalid value.
        out.append(QVariantMap{
            {QStringLiteral("name"), step.name ? QVariant(QString::fromStdString(*step.name)) : QVariant()},
            {QStringLiteral("duration"), step.duration},
            {QStringLiteral("distanceMeters"), optionalValue(step.distance_meters)},
            {QStringLiteral("startValue"), step.start_value},
            {QStringLiteral("endValue"), step.end_value},
            {QStringLiteral("erg"), step.erg},
            {QStringLiteral("open"), step.open},
            {QStringLiteral("cumulativeStart"), step.cumulative_start},
        });
    }
    return out;
}

QVariant SensorSnapshot::ftpResultValue() const { return ftpEstimateValue(ftpResult); }

QVariant ftpEstimateValue(const std::optional<recording::FtpEstimate>& estimate) {
    if (!estimate) return {};
    // A test other than Ramp reads as "TwentyMinute".
    return QVariantMap{
        {QStringLiteral("test"), estimate->test == plan::FtpTest::Ramp ? QStringLiteral("Ramp") : QStringLiteral("TwentyMinute")},
        {QStringLiteral("ftpWatts"), estimate->ftp_watts},
        {QStringLiteral("bestWatts"), estimate->best_watts},
        {QStringLiteral("windowSeconds"), estimate->window_seconds},
        {QStringLiteral("factor"), estimate->factor},
    };
}
