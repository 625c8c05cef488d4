#pragma once
#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Whole calendar days from the day of `now` to the day of `race`, both seen in `zone`: positive before the race
// day, 0 on it, negative after. The time of day plays no part, and neither do daylight-saving changes.
qint64 raceDaysRemaining(const QDateTime& now, const QDateTime& race, const QTimeZone& zone);

// What the countdown reads for a day count: "T-" and the days left, "TODAY", or "T+" and the days since.
QString raceDayText(qint64 days);
