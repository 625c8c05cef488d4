/*
 * Plain data whose defaults describe a state with no readings, no workout and no plan, so a test
 * need set only the fields its case is about.
 */
#pragma once
// A readings record of the sensor snapshot's shape, holding the members the panel builder reads.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "plan/plan_step.hpp"
#include "recording/ftp_estimate.hpp"
#include "recording/workout_mode.hpp"

struct TestReadings {
    double speedMps = 0;
    double distanceMeters = 0;
    bool distanceFromMachine = false;
    double cadenceRPM = 0;
    double powerWatts = 0;
    double powerDisplayWatts = 0;
    double inclinePercent = 0;
    double heartRateBPM = 0;
    // The numbers start at 0, so these flags are what tells a true reading of 0 from no reading at
    // all.
    bool hasPace = false;
    bool hasIncline = false;
    bool hasPower = false;
    bool hasCadence = false;
    bool hasDistance = false;
    bool hasHeartRate = false;
    bool workoutActive = false;
    // Empty until a mode is set, so that no mode is distinct from every real one.
    std::optional<recording::WorkoutMode> workoutMode;
    double workoutElapsed = 0;
    double workoutEngineElapsed = 0;
    bool engineRunning = false;
    bool planActive = false;
    QString planName;
    QString planStepName;
    std::int64_t planStepIndex = 0;
    std::int64_t planStepCount = 0;
    double planTarget = 0;
    // Empty means there is no such value, which a target of 0 could not say.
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
};
