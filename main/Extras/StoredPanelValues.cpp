#include "Extras/StoredPanelValues.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <cmath>

#include "util/rounding.hpp"

namespace {

constexpr int firstRaceYear = 1900;
constexpr int lastRaceYear = 9999;
// Further from the reference than any day of those years (about 3.2e9 s before and 2.5e11 s after it), yet
// small enough for a date in milliseconds: a value beyond it is dropped before a date is made of it.
constexpr double raceSecondsBound = 4e11;

}  // namespace

StoredRead<PanelState> readStoredPlace(const QByteArray& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject()) return {};
    const std::optional<PanelState> state = PanelState::fromJson(document.object());
    if (!state) return {};
    if (!state->isWithinLimits()) return {std::nullopt, QStringLiteral("a place out of bounds (%1)").arg(state->describe())};
    return {state, {}};
}

QDateTime raceDateReference() { return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()); }

bool raceDateWithinLimits(const QDateTime& date) {
    if (!date.isValid()) return false;
    const int year = date.toLocalTime().date().year();
    return year >= firstRaceYear && year <= lastRaceYear;
}

StoredRead<RaceRecord> readRaceRecord(const QByteArray& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject()) return {};
    const QJsonValue name = document.object().value(QStringLiteral("name"));
    const QJsonValue date = document.object().value(QStringLiteral("date"));
    if (!name.isString() || !date.isDouble() || !std::isfinite(date.toDouble())) return {};
    const double seconds = date.toDouble();
    const QString outside = QStringLiteral("a race date outside the years %1 to %2 (%3 s from 2001)")
                                .arg(firstRaceYear)
                                .arg(lastRaceYear)
                                .arg(seconds);
    if (std::abs(seconds) > raceSecondsBound) return {std::nullopt, outside};
    const QDateTime day = raceDateReference().addMSecs(rounding::to_int<qint64>(seconds * 1000.0));
    if (!raceDateWithinLimits(day)) return {std::nullopt, outside};
    return {RaceRecord{name.toString(), day}, {}};
}
