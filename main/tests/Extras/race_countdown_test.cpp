// The race countdown: calendar days to the race across midnight and daylight-saving changes, and the panel's
// editor over the store (draft, save, clear, the day count following the clock).
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include "Extras/RaceCountdownEditor.hpp"
#include "Extras/RaceCountdownStore.hpp"
#include "Extras/RaceDays.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Settings.hpp"

namespace {

// A wall-clock time in the given zone, so the rows below can be written as a local calendar shows
// them.
QDateTime at(const QTimeZone& zone, int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), zone);
}

TEST(RaceDaysTest, CountsCalendarDaysInTheGivenZone) {
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone newYork("America/New_York");
    ASSERT_TRUE(berlin.isValid());
    ASSERT_TRUE(newYork.isValid());
    struct Case {
        const char* what;
        QDateTime now;
        QDateTime race;
        // A reference, so the zones must outlive the table; both are declared before it.
        const QTimeZone& zone;
        qint64 days;
    };
    // The count compares dates and does not divide elapsed time: 23:50 to 00:30 is forty minutes
    // but one day. Over the spring change only 23 hours and 20 minutes pass and the count is still
    // 2. Both moments are first taken into the given zone: 02:00 and 03:00 UTC on 5 May are 22:00
    // and 23:00 on 4 May in New York, so that race is today.
    const Case cases[] = {
        {"00:30 tomorrow seen at 23:50", at(berlin, 2026, 5, 4, 23, 50), at(berlin, 2026, 5, 5, 0, 30), berlin, 1},
        {"later today", at(berlin, 2026, 5, 4, 0, 1), at(berlin, 2026, 5, 4, 23, 59), berlin, 0},
        {"earlier today", at(berlin, 2026, 5, 4, 23, 59), at(berlin, 2026, 5, 4, 0, 0), berlin, 0},
        {"yesterday 23:59", at(berlin, 2026, 5, 5, 0, 0), at(berlin, 2026, 5, 4, 23, 59), berlin, -1},
        {"over the spring change (a 23-hour day)", at(berlin, 2026, 3, 28, 23, 50), at(berlin, 2026, 3, 30, 0, 10),
         berlin, 2},
        {"on the spring change day", at(berlin, 2026, 3, 29, 1, 0), at(berlin, 2026, 3, 29, 23, 0), berlin, 0},
        {"over the autumn change (a 25-hour day)", at(berlin, 2026, 10, 24, 23, 30), at(berlin, 2026, 10, 26, 0, 15),
         berlin, 2},
        {"a week over the autumn change", at(berlin, 2026, 10, 20, 12, 0), at(berlin, 2026, 10, 27, 0, 0), berlin, 7},
        {"a race stored in UTC, seen in New York", QDateTime(QDate(2026, 5, 5), QTime(2, 0), QTimeZone::utc()),
         QDateTime(QDate(2026, 5, 5), QTime(3, 0), QTimeZone::utc()), newYork, 0},
        {"the same UTC day is the next day's race in New York", at(newYork, 2026, 5, 4, 23, 0),
         QDateTime(QDate(2026, 5, 5), QTime(5, 0), QTimeZone::utc()), newYork, 1},
        {"a year ahead", at(berlin, 2026, 1, 1, 12, 0), at(berlin, 2027, 1, 1, 12, 0), berlin, 365},
    };
    for (const Case& c : cases) EXPECT_EQ(raceDaysRemaining(c.now, c.race, c.zone), c.days) << c.what;
}

TEST(RaceDaysTest, DayTexts) {
    // The sign is turned round: days still to go read as T minus, days past as T plus.
    const std::pair<qint64, const char*> cases[] = {{1, "T-1"}, {42, "T-42"}, {0, "TODAY"}, {-1, "T+1"}, {-300, "T+300"}};
    for (const auto& [days, text] : cases) EXPECT_EQ(raceDayText(days), QString::fromUtf8(text)) << days;
}

// The editor comes last because it is built on the store, the clock and the scheduler. Time stands
// still until a test advances the scheduler, which carries the clock along.
struct RaceCountdownEditorTest : ::testing::Test {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.conf"))};
    // 23:50 local time: ten minutes before the day changes.
    ManualClock clock{QDateTime(QDate(2026, 5, 4), QTime(23, 50))};
    ManualScheduler scheduler{clock};
    RaceCountdownStore store{settings};
    RaceCountdownEditor editor{store, clock, scheduler};
};

TEST_F(RaceCountdownEditorTest, WithoutARaceTheEditorShowsWithAnEmptyNameTodayAndNoClear) {
    EXPECT_TRUE(editor.showsEditor());
    EXPECT_FALSE(editor.canClear());
    EXPECT_EQ(editor.draftName(), QString());
    // The draft starts on the day of the manual clock, not on that of the machine.
    EXPECT_EQ(editor.draftDateText(), QStringLiteral("2026-05-04"));
    EXPECT_EQ(editor.dayText(), QString());
}

TEST_F(RaceCountdownEditorTest, SaveShowsTheCountAndTheDayChangesAtMidnight) {
    editor.setDraftName(QStringLiteral("gran fondo"));
    ASSERT_TRUE(editor.setDraftDateText(QStringLiteral("2026-05-05")));
    editor.save();
    EXPECT_FALSE(editor.showsEditor());
    EXPECT_EQ(editor.nameText(), QStringLiteral("GRAN FONDO"));
    EXPECT_EQ(editor.dayText(), QStringLiteral("T-1"));
    EXPECT_EQ(editor.dayTone(), QStringLiteral("amber"));
    EXPECT_EQ(store.date()->time(), QTime(23, 50)) << "the draft's time of day goes with it";

    QSignalSpy changed(&editor, &RaceCountdownEditor::changed);
    // The clock goes from 23:50 to 23:55 and then, six minutes later, to 00:01 on the race day.
    // Only the second step crosses midnight, so only that one signals a change.
    scheduler.advance(5 * 60);
    EXPECT_EQ(changed.count(), 0) << "nothing announced while the day stays";
    scheduler.advance(6 * 60);
    EXPECT_EQ(editor.dayText(), QStringLiteral("TODAY"));
    EXPECT_EQ(editor.dayTone(), QStringLiteral("lime"));
    EXPECT_EQ(changed.count(), 1);
    // A full day on, it is 00:01 on 6 May, one day past the race.
    scheduler.advance(24 * 3600);
    EXPECT_EQ(editor.dayText(), QStringLiteral("T+1"));
    EXPECT_EQ(editor.dayTone(), QStringLiteral("lime"));
}

TEST_F(RaceCountdownEditorTest, EditFillsTheDraftFromTheStoreAndClearKeepsTheDraft) {
    // The race is set on the store directly, and the editor follows without a call of its own. An
    // empty name shows as RACE, and from 4 May to 1 June it is 27 + 1 = 28 days.
    store.set(QString(), QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
    EXPECT_EQ(editor.nameText(), QStringLiteral("RACE"));
    EXPECT_EQ(editor.dayText(), QStringLiteral("T-28"));

    editor.edit();
    EXPECT_TRUE(editor.showsEditor());
    EXPECT_TRUE(editor.canClear());
    EXPECT_EQ(editor.draftDateText(), QStringLiteral("2026-06-01"));
    // The draft carries the time of day as well as the date; without it the race at 09:00 would
    // move on a save that changed nothing.
    editor.save();
    EXPECT_EQ(store.date(), QDateTime(QDate(2026, 6, 1), QTime(9, 0))) << "saved unchanged";

    editor.edit();
    editor.setDraftName(QStringLiteral("Kept"));
    // Clearing empties the store, and canClear follows the store, while the name typed in the
    // draft stays for the next save.
    editor.clear();
    EXPECT_FALSE(settings.contains(RaceCountdownStore::key));
    EXPECT_TRUE(editor.showsEditor());
    EXPECT_FALSE(editor.canClear());
    EXPECT_EQ(editor.draftName(), QStringLiteral("Kept"));
}

TEST_F(RaceCountdownEditorTest, TheDraftDayIsTypedOrStepped) {
    // Days that do not exist, unfinished dates and words are all refused, and the draft keeps the
    // day it had.
    const QStringList refused = {"2026-02-30", "2026-13-01", "2026-05-", "tomorrow", ""};
    for (const QString& text : refused) EXPECT_FALSE(editor.setDraftDateText(text)) << text.toStdString();
    EXPECT_EQ(editor.draftDateText(), QStringLiteral("2026-05-04"));

    ASSERT_TRUE(editor.setDraftDateText(QStringLiteral("2026-01-31")));
    // A month step from the 31st lands on the last day of February, and the day step after it
    // starts from there, the 28th, so it gives 1 March.
    editor.stepDraftDate(RaceCountdownEditor::Month, 1);
    EXPECT_EQ(editor.draftDateText(), QStringLiteral("2026-02-28")) << "the last day of the shorter month";
    editor.stepDraftDate(RaceCountdownEditor::Day, 1);
    EXPECT_EQ(editor.draftDateText(), QStringLiteral("2026-03-01"));
    editor.stepDraftDate(RaceCountdownEditor::Year, -1);
    EXPECT_EQ(editor.draftDateText(), QStringLiteral("2025-03-01"));
    editor.stepDraftDate(RaceCountdownEditor::Day, -1);
    EXPECT_EQ(editor.draftDateText(), QStringLiteral("2025-02-28"));
}

// A date field that holds no day (a figure deleted, a month 13) or a day out of the years 1900 to 9999 gives
// nothing to save: Save then stores nothing and the editor stays open.
TEST_F(RaceCountdownEditorTest, SaveDoesNothingWhileTheDateFieldHoldsNoValidDate) {
    editor.setDraftName(QStringLiteral("Classic"));
    // After a refused text the draft counts as invalid, so saving does not fall back on the last
    // good day. 1899-12-31 is a real day, but one day before the allowed range.
    for (const QString text : {QStringLiteral("2026-05-"), QStringLiteral("2026-13-01"), QStringLiteral("0000-01-01"),
                               QStringLiteral("1899-12-31"), QStringLiteral("")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(editor.setDraftDateText(text));
        EXPECT_FALSE(editor.draftDateValid());
        editor.save();
        EXPECT_FALSE(store.date());
        EXPECT_FALSE(settings.contains(RaceCountdownStore::key));
        EXPECT_TRUE(editor.showsEditor());
    }
    // A good date makes the draft valid again, and the same save now goes through.
    ASSERT_TRUE(editor.setDraftDateText(QStringLiteral("2026-06-01")));
    editor.save();
    ASSERT_TRUE(store.date());
    EXPECT_EQ(store.date()->date(), QDate(2026, 6, 1));

    editor.edit();
    ASSERT_TRUE(editor.setDraftDateText(QStringLiteral("9999-12-31")));
    // A refused step differs from a refused text: the draft keeps its date and stays valid.
    editor.stepDraftDate(RaceCountdownEditor::Day, 1);
    EXPECT_EQ(editor.draftDateText(), QStringLiteral("9999-12-31")) << "no step past the year 9999";
    EXPECT_TRUE(editor.draftDateValid());
}

}  // namespace
