#pragma once
// What the push popover says about a finished workout: its summary rows, the FTP a test came to, and the file
// name proposed for its TCX file. Plain functions of the core's records.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "recording/ftp_estimate.hpp"
#include "recording/workout_payload.hpp"

struct PushRow {
    QString label;
    QString value;
    bool operator==(const PushRow&) const = default;
};

// The summary in its order: FTP (for a finished test), ACTIVITY, START, ELAPSED, WORKING, DISTANCE, then POWER,
// HEART and CADENCE when measured, SAMPLES, and LOST for a workout restored without `lostSeconds` of it.
std::vector<PushRow> pushSummaryRows(const recording::WorkoutPushPayload& payload,
                                     const std::optional<recording::FtpEstimate>& estimate,
                                     std::int64_t lostSeconds = 0);

// "250 W · 75% of best 1-min power, 333 W".
QString ftpText(const recording::FtpEstimate& estimate);

// "PedalWick 2026-03-01 0705 Indoor Ride.tcx": the start's date and minute and the activity's name, with any
// path separator in it replaced so that the name stays one file name.
QString suggestedTcxName(const recording::WorkoutPushPayload& payload);
