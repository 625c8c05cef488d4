/*
 * Holds the race's name and date in memory, backed by a record that exists only while there is a
 * date. Each setter rewrites the record before it signals, and the base class handles the panel's
 * place under a separate key.
 */
#include "Extras/RaceCountdownStore.hpp"

#include <QJsonDocument>
#include <QJsonObject>

#include "Extras/StoredPanelValues.hpp"
#include "Support/AppLog.hpp"
#include "Support/Settings.hpp"

const QString RaceCountdownStore::key = QStringLiteral("raceCountdown.v1");
const QString RaceCountdownStore::geometryKey = QStringLiteral("raceCountdown.geometry.v1");
const QDateTime RaceCountdownStore::referenceDate = raceDateReference();

namespace {
const QString nameMember = QStringLiteral("name");
const QString dateMember = QStringLiteral("date");
}  // namespace

RaceCountdownStore::RaceCountdownStore(Settings& settings, QObject* parent)
    : PanelGeometryStore(settings, geometryKey, PanelState{0.82, 0.32}, parent) {
    const StoredRead<RaceRecord> stored = readRaceRecord(settings_.value(SettingKey<QByteArray>{key, {}}));
    if (!stored.problem.isEmpty()) appWarn("app", key + QStringLiteral(" holds ") + stored.problem + QStringLiteral("; no race is shown"));
    // The members are set directly, since the setters would write the record back during loading.
    if (stored.value) {
        name_ = stored.value->name;
        date_ = stored.value->date;
    }
}

void RaceCountdownStore::setName(const QString& name) {
    const bool changed = name != name_;
    name_ = name;
    saveRecord();
    if (changed) emit nameChanged();
}

void RaceCountdownStore::setDate(std::optional<QDateTime> date) {
    const bool changed = date != date_;
    date_ = std::move(date);
    saveRecord();
    if (changed) emit dateChanged();
}

void RaceCountdownStore::set(const QString& name, const QDateTime& date) {
    // Without an earlier date this first save only removes the record, and setDate then writes
    // name and date together. Listeners to nameChanged still see the old date.
    setName(name);
    setDate(date);
}

void RaceCountdownStore::clear() {
    setName(QString());
    setDate(std::nullopt);
}

void RaceCountdownStore::saveRecord() {
    if (!date_) {
        settings_.remove(key);
        return;
    }
    // The fraction keeps the milliseconds: half a second into 2 January 2001 UTC is 86400500 ms,
    // stored as 86400.5.
    const double seconds = double(referenceDate.msecsTo(*date_)) / 1000.0;
    const QJsonObject record{{nameMember, name_}, {dateMember, seconds}};
    settings_.set(key, QJsonDocument(record).toJson(QJsonDocument::Compact));
}
