#pragma once
// The one record of everything live the application shows: the latest readings, the running workout and the
// position in the followed plan. The sensor store owns the only instance and is the only writer; readers get a
// copy. Views read it from QML through the properties below (absent optionals read as undefined).
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <vector>

#include "plan/plan_step.hpp"
#include "recording/ftp_estimate.hpp"
#include "recording/workout_mode.hpp"

struct SensorSnapshot {
    Q_GADGET
    // Readings: each value counts only while its flag is true.
    Q_PROPERTY(double speedMps MEMBER speedMps)
    Q_PROPERTY(double distanceMeters MEMBER distanceMeters)
    Q_PROPERTY(bool distanceFromMachine MEMBER distanceFromMachine)
    Q_PROPERTY(double cadenceRPM MEMBER cadenceRPM)
    Q_PROPERTY(double powerWatts MEMBER powerWatts)
    Q_PROPERTY(double powerDisplayWatts MEMBER powerDisplayWatts)
    Q_PROPERTY(double inclinePercent MEMBER inclinePercent)
    Q_PROPERTY(double heartRateBPM MEMBER heartRateBPM)
    Q_PROPERTY(bool hasPace MEMBER hasPace)
    Q_PROPERTY(bool hasIncline MEMBER hasIncline)
    Q_PROPERTY(bool hasPower MEMBER hasPower)
    Q_PROPERTY(bool hasCadence MEMBER hasCadence)
    Q_PROPERTY(bool hasDistance MEMBER hasDistance)
    Q_PROPERTY(bool hasHeartRate MEMBER hasHeartRate)
    // Workout.
    Q_PROPERTY(bool workoutActive MEMBER workoutActive)
    Q_PROPERTY(QVariant workoutMode READ workoutModeValue)
    Q_PROPERTY(double workoutElapsed MEMBER workoutElapsed)
    Q_PROPERTY(double workoutEngineElapsed MEMBER workoutEngineElapsed)
    Q_PROPERTY(QVariant workoutStartedAt READ workoutStartedAtValue)
    Q_PROPERTY(double workoutLandscapeMeters MEMBER workoutLandscapeMeters)
    Q_PROPERTY(bool engineRunning MEMBER engineRunning)
    // Plan.
    Q_PROPERTY(bool planActive MEMBER planActive)
    Q_PROPERTY(QString planName MEMBER planName)
    Q_PROPERTY(QString planStepName MEMBER planStepName)
    Q_PROPERTY(qint64 planStepIndex MEMBER planStepIndex)
    Q_PROPERTY(qint64 planStepCount MEMBER planStepCount)
    Q_PROPERTY(double planTarget MEMBER planTarget)
    Q_PROPERTY(QVariant planNextTarget READ planNextTargetValue)
    Q_PROPERTY(double planRemaining MEMBER planRemaining)
    Q_PROPERTY(QVariant planRemainingMeters READ planRemainingMetersValue)
    Q_PROPERTY(double planStepFraction MEMBER planStepFraction)
    Q_PROPERTY(bool planFinished MEMBER planFinished)
    Q_PROPERTY(bool planHideClock MEMBER planHideClock)
    Q_PROPERTY(double planRemainingOverall MEMBER planRemainingOverall)
    Q_PROPERTY(double planOverallFraction MEMBER planOverallFraction)
    Q_PROPERTY(QVariantList planSteps READ planStepsValue)
    Q_PROPERTY(QVariant ftpResult READ ftpResultValue)

public:
    double speedMps = 0;
    double distanceMeters = 0;
    bool distanceFromMachine = false;
    double cadenceRPM = 0;
    double powerWatts = 0;
    double powerDisplayWatts = 0;
    double inclinePercent = 0;
    double heartRateBPM = 0;
    bool hasPace = false;
    bool hasIncline = false;
    bool hasPower = false;
    bool hasCadence = false;
    bool hasDistance = false;
    bool hasHeartRate = false;

    bool workoutActive = false;
    std::optional<recording::WorkoutMode> workoutMode;
    double workoutElapsed = 0;
    double workoutEngineElapsed = 0;
    std::optional<QDateTime> workoutStartedAt;
    double workoutLandscapeMeters = 0;
    bool engineRunning = false;

    bool planActive = false;
    QString planName;
    QString planStepName;
    qint64 planStepIndex = 0;
    qint64 planStepCount = 0;
    double planTarget = 0;
    std::optional<double> planNextTarget;
    double planRemaining = 0;
    std::optional<double> planRemainingMeters;
    double planStepFraction = 0;
    bool planFinished = false;
    bool planHideClock = false;
    double planRemainingOverall = 0;
    double planOverallFraction = 0;
    std::vector<plan::PlanStep> planSteps;
    std::optional<recording::FtpEstimate> ftpResult;

    // "Running", "Biking" or "MockSwim"; undefined without a mode.
    QVariant workoutModeValue() const;
    QVariant workoutStartedAtValue() const;
    QVariant planNextTargetValue() const;
    QVariant planRemainingMetersValue() const;
    // Each step as a map: name, duration, distanceMeters, startValue, endValue, erg, open, cumulativeStart.
    QVariantList planStepsValue() const;
    // A map: test ("Ramp" or "TwentyMinute"), ftpWatts, bestWatts, windowSeconds, factor; undefined when absent.
    QVariant ftpResultValue() const;
};

// An FTP estimate as QML reads it: test ("Ramp" or "TwentyMinute"), ftpWatts, bestWatts, windowSeconds, factor.
QVariant ftpEstimateValue(const std::optional<recording::FtpEstimate>& estimate);

Q_DECLARE_METATYPE(SensorSnapshot)
