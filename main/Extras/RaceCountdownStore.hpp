#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

#include "Extras/PanelGeometryStore.hpp"

// The rider's next race for the countdown panel, and the panel's place. The race is saved under
// "raceCountdown.v1" as {"name", "date"} (the date as seconds since 1 January 2001 UTC) after every change of
// the name or the date while there is a date, and removed while there is none; the place under
// "raceCountdown.geometry.v1". Main thread only.
class RaceCountdownStore final : public PanelGeometryStore {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool hasDate READ hasDate NOTIFY dateChanged)
public:
    static const QString key;
    static const QString geometryKey;
    // The zero of the stored dates.
    static const QDateTime referenceDate;

    explicit RaceCountdownStore(Settings& settings, QObject* parent = nullptr);

    const QString& name() const { return name_; }
    void setName(const QString& name);
    const std::optional<QDateTime>& date() const { return date_; }
    bool hasDate() const { return date_.has_value(); }
    void setDate(std::optional<QDateTime> date);

    // The name, then the date, each saved.
    void set(const QString& name, const QDateTime& date);
    // An empty name (saved with the old date), then no date (the record removed).
    void clear();

signals:
    void nameChanged();
    void dateChanged();

private:
    void saveRecord();

    QString name_;
    std::optional<QDateTime> date_;
};
