#include "Extras/RaceCountdownStore.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <cmath>

#include "Support/Settings.hpp"
#include "util/rounding.hpp"

const QString RaceCountdownStore::key = QStringLiteral("raceCountdown.v1");
const QString RaceCountdownStore::geometryKey = QStringLiteral("raceCountdown.geometry.v1");
const QDateTime RaceCountdownStore::referenceDate(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());

namespace {

const QString nameMember = QStringLiteral("name");
const QString dateMember = QStringLiteral("date");

struct Record {
    QString name;
    QDateTime date;
};

// Both members are needed: a text name and a finite number of seconds.
std::optional<Record> readRecord(const QByteArray& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject()) return std::nullopt;
    const QJsonValue name = document.object().value(nameMember);
    const QJsonValue date = document.object().value(dateMember);
    if (!name.isString() || !date.isDouble() || !std::isfinite(date.toDouble())) return std::nullopt;
    const qint64 ms = rounding::to_int<qint64>(date.toDouble() * 1000.0);
    return Record{name.toString(), RaceCountdownStore::referenceDate.addMSecs(ms)};
}

}  // namespace

RaceCountdownStore::RaceCountdownStore(Settings& settings, QObject* parent)
    : PanelGeometryStore(settings, geometryKey, PanelState{0.82, 0.32}, parent) {
    if (const auto record = readRecord(settings_.value(SettingKey<QByteArray>{key, {}}))) {
        name_ = record->name;
        date_ = record->date;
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
    const double seconds = double(referenceDate.msecsTo(*date_)) / 1000.0;
    const QJsonObject record{{nameMember, name_}, {dateMember, seconds}};
    settings_.set(key, QJsonDocument(record).toJson(QJsonDocument::Compact));
}
