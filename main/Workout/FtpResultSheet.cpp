/*
 * Keeps the ramp-test estimate and builds the sheet's texts from it on each read, so one change
 * signal is enough to refresh them together.
 */
#include "Workout/FtpResultSheet.hpp"

#include "util/rounding.hpp"

void FtpResultSheet::setEstimate(std::optional<recording::FtpEstimate> estimate) {
    // An equal estimate emits nothing, so a repeated prompt causes no refresh.
    if (estimate == estimate_) return;
    estimate_ = estimate;
    emit estimateChanged();
}

QString FtpResultSheet::ftpText() const { return estimate_ ? QString::number(estimate_->ftp_watts) : QString(); }

QString FtpResultSheet::bestText() const { return estimate_ ? bestSentence(estimate_->best_watts) : QString(); }

QString FtpResultSheet::adviceText() const {
    return QStringLiteral("Stop the workout to push it or trash it. If you keep riding, the result updates when you "
                          "stop.");
}

// The 75% is wording only: bestWatts is printed rounded, not scaled, so 280.4 reads "280 W".
QString FtpResultSheet::bestSentence(double bestWatts) {
    // The estimates that reach the sheet are finite; anything else still reads as a number (saturated, NaN 0).
    return QStringLiteral("75% of your best minute, ") + QString::number(rounding::to_int<qint64>(bestWatts)) +
           QStringLiteral(" W. It stays in the FTP panel until you quit PedalWick.");
}
