/*
 * Counts calendar days between two moments and words the result: from 23:59 to 00:01 the next day
 * reads "T-1".
 */
#include "Extras/RaceDays.hpp"

qint64 raceDaysRemaining(const QDateTime& now, const QDateTime& race, const QTimeZone& zone) {
    return now.toTimeZone(zone).date().daysTo(race.toTimeZone(zone).date());
}

QString raceDayText(qint64 days) {
    if (days > 0) return QStringLiteral("T-") + QString::number(days);
    if (days == 0) return QStringLiteral("TODAY");
    return QStringLiteral("T+") + QString::number(-days);
}
