/*
 * Keeps a draft apart from the stored race, and a cached day count for the readout. Store signals
 * and a timer refresh that count, and the day text and its tone both come from it, so they agree
 * with each other. Draft changes stay here until save passes them to the store.
 */
#include "Extras/RaceCountdownEditor.hpp"

#include <QTimeZone>

#include "Extras/RaceCountdownStore.hpp"
#include "Extras/RaceDays.hpp"
#include "Extras/StoredPanelValues.hpp"
#include "Support/Clock.hpp"

namespace {
const QString dateFormat = QStringLiteral("yyyy-MM-dd");
}

RaceCountdownEditor::RaceCountdownEditor(RaceCountdownStore& store, const Clock& clock, Scheduler& scheduler,
                                         QObject* parent)
    : QObject(parent), store_(store), clock_(clock), draftDate_(clock.wallNow()) {
    shownDays_ = daysRemaining();
    connect(&store_, &RaceCountdownStore::nameChanged, this, &RaceCountdownEditor::changed);
    connect(&store_, &RaceCountdownStore::dateChanged, this, [this] {
        shownDays_ = daysRemaining();
        emit changed();
    });
    recheck_ = scheduler.every(recheckSeconds, [this] { recheck(); });
}

bool RaceCountdownEditor::showsEditor() const { return editing_ || !store_.hasDate(); }
bool RaceCountdownEditor::canClear() const { return store_.hasDate(); }

void RaceCountdownEditor::setDraftName(const QString& name) {
    if (name == draftName_) return;
    draftName_ = name;
    emit draftChanged();
}

QString RaceCountdownEditor::draftDateText() const { return draftDate_.date().toString(dateFormat); }

QString RaceCountdownEditor::nameText() const {
    return store_.name().isEmpty() ? QStringLiteral("RACE") : store_.name().toUpper();
}

QString RaceCountdownEditor::dayText() const { return shownDays_ ? raceDayText(*shownDays_) : QString(); }

QString RaceCountdownEditor::dayTone() const {
    if (!shownDays_) return {};
    return *shownDays_ > 0 ? QStringLiteral("amber") : QStringLiteral("lime");
}

bool RaceCountdownEditor::setDraftDateText(const QString& text) {
    const QDate day = QDate::fromString(text.trimmed(), dateFormat);
    // Only the day is replaced; the draft keeps its time of day.
    QDateTime date = draftDate_;
    date.setDate(day);
    const bool valid = day.isValid() && raceDateWithinLimits(date);
    // Signals when validity flips or a valid day differs. A second bad text in a row, or the same
    // valid day again, stays silent.
    const bool changed = valid != draftDateValid_ || (valid && day != draftDate_.date());
    draftDateValid_ = valid;
    if (valid) draftDate_ = date;
    if (changed) emit draftChanged();
    return valid;
}

void RaceCountdownEditor::stepDraftDate(int field, int delta) {
    const QDate day = draftDate_.date();
    const QDate next = field == Year ? day.addYears(delta) : field == Month ? day.addMonths(delta) : day.addDays(delta);
    QDateTime date = draftDate_;
    date.setDate(next);
    // A refused step leaves the validity alone as well. A taken one starts from the last valid
    // day, so it also ends the invalid state left by a bad text.
    if (!next.isValid() || next == day || !raceDateWithinLimits(date)) return;
    draftDate_ = date;
    draftDateValid_ = true;
    emit draftChanged();
}

void RaceCountdownEditor::edit() {
    draftName_ = store_.name();
    // A loaded date is in UTC, whose day can differ from the local one near midnight; the editor
    // works on the local day.
    draftDate_ = store_.date() ? store_.date()->toLocalTime() : clock_.wallNow();
    draftDateValid_ = raceDateWithinLimits(draftDate_);
    editing_ = true;
    emit draftChanged();
    emit changed();
}

void RaceCountdownEditor::save() {
    if (!draftDateValid_) return;
    // The store's signals fire inside this call while editing_ is still true, and not at all if
    // nothing changed, so the closing needs its own signal below.
    store_.set(draftName_, draftDate_);
    editing_ = false;
    emit changed();
}

void RaceCountdownEditor::clear() {
    store_.clear();
    // The editor still shows, because showsEditor is also true while the store has no date.
    editing_ = false;
    emit changed();
}

void RaceCountdownEditor::recheck() {
    const auto days = daysRemaining();
    // Two empty counts are equal, so without a race the timer announces nothing.
    if (days == shownDays_) return;
    shownDays_ = days;
    emit changed();
}

std::optional<qint64> RaceCountdownEditor::daysRemaining() const {
    if (!store_.date()) return std::nullopt;
    return raceDaysRemaining(clock_.wallNow(), *store_.date(), QTimeZone::systemTimeZone());
}
