#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "Layout/PanelState.hpp"

// The extra panels' stored values as read at launch, apart from the stores so that any bytes can be tried on
// them. A value that does not read (not JSON, a member missing or of the wrong type) gives nothing and says
// nothing; one that reads but holds what the panels cannot show (a place off the canvas, a scale beyond the
// panels' limits, a race date outside the years 1900 to 9999) gives nothing and says why, for the log.
template <typename T>
struct StoredRead {
    std::optional<T> value;
    QString problem;  // empty unless a readable value was dropped
};

// A panel's place, stored as the JSON of a PanelState.
StoredRead<PanelState> readStoredPlace(const QByteArray& data);

// The race countdown's record: {"name": text, "date": seconds since 1 January 2001 UTC}.
struct RaceRecord {
    QString name;
    QDateTime date;
};
// The zero of the stored race dates: 1 January 2001, 00:00 UTC.
QDateTime raceDateReference();
// The days a race may fall on: in the years 1900 to 9999 (local time).
bool raceDateWithinLimits(const QDateTime& date);
StoredRead<RaceRecord> readRaceRecord(const QByteArray& data);
