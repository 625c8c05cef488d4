/*
 * Turns the records of a finished workout into the texts the popover shows: labelled summary rows,
 * the FTP sentence and a proposed file name. `pushSummaryRows` builds the rows in display order
 * and uses `ftpText` for the first one when there is an estimate. The functions keep no state, so
 * the same records give the same texts.
 */
#include "Push/PushSummary.hpp"

#include <cmath>

#include "recording/clock_text.hpp"
#include "util/rounding.hpp"

namespace {

// Whole units with the fraction dropped.
QString whole(double value) { return QString::number(rounding::to_int<qint64>(std::trunc(value))); }

QString clock(std::int64_t seconds) { return QString::fromStdString(recording::format_clock(seconds)); }

QString distanceText(double meters) {
    return QString::number(meters / 1000.0, 'f', 2) + QStringLiteral(" km · ") +
           QString::number(meters / 1609.344, 'f', 2) + QStringLiteral(" mi");
}

}  // namespace

// Six rows are always there; FTP, POWER, HEART, CADENCE and LOST come and go. The average decides
// whether a measured row appears, so a maximum alone does not bring one.
std::vector<PushRow> pushSummaryRows(const recording::WorkoutPushPayload& payload,
                                     const std::optional<recording::FtpEstimate>& estimate, std::int64_t lostSeconds) {
    const recording::WorkoutSummary& s = payload.summary;
    std::vector<PushRow> rows;
    if (estimate) rows.push_back({QStringLiteral("FTP"), ftpText(*estimate)});
    rows.push_back({QStringLiteral("ACTIVITY"),
                    QString::fromStdString(payload.name) + QStringLiteral(" · ") + QString::fromStdString(payload.sport_type)});
    rows.push_back({QStringLiteral("START"), QString::fromStdString(payload.start_date_local)});
    rows.push_back({QStringLiteral("ELAPSED"), clock(payload.elapsed_time)});
    rows.push_back({QStringLiteral("WORKING"), clock(payload.moving_time)});
    rows.push_back({QStringLiteral("DISTANCE"), distanceText(payload.distance)});
    if (s.avg_power_watts > 0) {
        rows.push_back({QStringLiteral("POWER"), QStringLiteral("avg %1 W · max %2 W")
                                                     .arg(whole(s.avg_power_watts), whole(s.max_power_watts))});
    }
    if (s.avg_heart_rate_bpm > 0) {
        rows.push_back({QStringLiteral("HEART"), QStringLiteral("avg %1 · max %2 bpm")
                                                     .arg(whole(s.avg_heart_rate_bpm), whole(s.max_heart_rate_bpm))});
    }
    if (s.avg_cadence_rpm > 0) {
        rows.push_back({QStringLiteral("CADENCE"), QStringLiteral("avg %1 rpm").arg(whole(s.avg_cadence_rpm))});
    }
    // The two numbers have different sources: the samples in the payload, and the count the
    // summary keeps of those recorded.
    rows.push_back({QStringLiteral("SAMPLES"),
                    QStringLiteral("%1 sent of %2 recorded").arg(payload.samples.size()).arg(s.sample_count)});
    if (lostSeconds > 0) rows.push_back({QStringLiteral("LOST"), QStringLiteral("%1 s could not be read").arg(lostSeconds)});
    return rows;
}

// A factor of 0.75 reads "75%", and a window of 1200 seconds reads "20-min". The percent sign
// after `%2` is plain text.
QString ftpText(const recording::FtpEstimate& e) {
    return QStringLiteral("%1 W · %2% of best %3-min power, %4 W")
        .arg(e.ftp_watts)
        .arg(rounding::to_int<qint64>(e.factor * 100.0))
        .arg(e.window_seconds / 60)
        .arg(rounding::to_int<qint64>(e.best_watts));
}

QString suggestedTcxName(const recording::WorkoutPushPayload& payload) {
    // The first 16 characters end at the minute: "2026-03-01T07:05:00" becomes "2026-03-01T07:05",
    // then "2026-03-01 0705". This is done before the activity's name is joined on, so a capital T
    // in the name stays.
    QString minute = QString::fromStdString(payload.start_date_local).left(16);
    minute.replace(QLatin1Char('T'), QLatin1Char(' ')).remove(QLatin1Char(':'));
    QString name = QStringLiteral("PedalWick ") + minute + QLatin1Char(' ') + QString::fromStdString(payload.name) +
                   QStringLiteral(".tcx");
    // Runs on the joined name, so a separator from either part is caught: "Hill/Sprint" becomes
    // "Hill-Sprint".
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    return name;
}
