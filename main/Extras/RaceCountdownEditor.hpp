#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "Support/Scheduler.hpp"

class Clock;
class RaceCountdownStore;

// The race countdown panel's own state, which lives only while the panel is shown: whether the editor is open,
// the draft name and date it edits, and what the readout shows of the store's race. The day count follows
// the calendar: it is looked at again every minute and announced when the day changed. Main thread only.
class RaceCountdownEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made for the countdown panel by the main window")
    // The editor shows while editing or while no race is stored.
    Q_PROPERTY(bool showsEditor READ showsEditor NOTIFY changed)
    Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
    Q_PROPERTY(QString draftName READ draftName WRITE setDraftName NOTIFY draftChanged)
    // The draft's day as "yyyy-MM-dd".
    Q_PROPERTY(QString draftDateText READ draftDateText NOTIFY draftChanged)
    // The readout: the race name in capitals ("RACE" without one), the day count and its tone ("amber" before
    // the race day, "lime" on and after it; empty without a race).
    Q_PROPERTY(QString nameText READ nameText NOTIFY changed)
    Q_PROPERTY(QString dayText READ dayText NOTIFY changed)
    Q_PROPERTY(QString dayTone READ dayTone NOTIFY changed)
public:
    static constexpr double recheckSeconds = 60.0;
    enum DateField { Year, Month, Day };
    Q_ENUM(DateField)

    RaceCountdownEditor(RaceCountdownStore& store, const Clock& clock, Scheduler& scheduler, QObject* parent = nullptr);

    bool showsEditor() const;
    bool canClear() const;
    const QString& draftName() const { return draftName_; }
    void setDraftName(const QString& name);
    const QDateTime& draftDate() const { return draftDate_; }
    // The date field holds a real day within the years a race may fall on; Save stores nothing without one.
    bool draftDateValid() const { return draftDateValid_; }
    QString draftDateText() const;
    QString nameText() const;
    QString dayText() const;
    QString dayTone() const;

    // What the date field holds ("yyyy-MM-dd", typed or shown again): a real day within the years 1900 to 9999
    // becomes the draft's day; anything else leaves the draft's day but makes it no date to save. Answers
    // whether the text was such a day.
    Q_INVOKABLE bool setDraftDateText(const QString& text);
    // Moves the draft's year, month or day by `delta`; a day past the end of a shorter month becomes its last.
    // A step out of the years 1900 to 9999 is not taken.
    Q_INVOKABLE void stepDraftDate(int field, int delta);

    // "Edit": the draft from the stored race (the date from now without one), the editor open.
    Q_INVOKABLE void edit();
    // "Save": the draft stored as typed, the editor closed; nothing while the date field holds no valid date.
    Q_INVOKABLE void save();
    // "Clear": no race, the editor open with the draft as it was.
    Q_INVOKABLE void clear();

signals:
    void changed();
    void draftChanged();

private:
    void recheck();
    std::optional<qint64> daysRemaining() const;

    RaceCountdownStore& store_;
    const Clock& clock_;
    bool editing_ = false;
    QString draftName_;
    QDateTime draftDate_;
    bool draftDateValid_ = true;
    std::optional<qint64> shownDays_;
    ScheduledTask recheck_;
};
