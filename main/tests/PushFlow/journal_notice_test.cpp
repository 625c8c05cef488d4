// What the rider sees of the journal: while the running or pending workout is not kept on disk, one line at the
// bottom of the panel canvas says so and why, and after the stop the push popover's status line too; while a
// finished workout's journal cannot be removed, that line says so; a journal that could not be read at launch is
// named there; a workout restored from a journal with a damaged record
// says in its summary how much could not be read. The lines are read from the window's pixels.
#include "push_flow.hpp"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <functional>
#include <memory>

#include "recording/workout_payload.hpp"
#include "recording/workout_recording.hpp"
#include "support/folder_moved_aside.hpp"
#include "support/folder_swapped_for_a_file.hpp"
#include "support/pixels.hpp"
#include "support/find_item.hpp"
#include "support/qt_printers.hpp"

namespace {

class JournalNoticeTest : public PushFlowTest {
protected:
    QString journalFolder() const { return root.filePath(QStringLiteral("journal")); }
    QString onlyJournal() { return QDir(journalFolder()).filePath(journalFiles().value(0)); }
    // Where the line stands in the window, while it is shown.
    QRect noticeArea() {
        QQuickItem* notice = item(QStringLiteral("journalNotice"));
        if (!notice || !notice->isVisible()) return {};
        return notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height())).toAlignedRect();
    }
    // The pixels of `area` drawn in the line's amber, once a picture of the window shows a number of them that
    // `shown` holds for (the line comes and goes with a frame), else as the last picture shows them.
    int amberPixelsIn(const QRect& area, const std::function<bool(int)>& shown) {
        int amber = 0;
        (void)QTest::qWaitFor([&] {
            amber = pixelsOfColour(window->grabWindow(), area, 0xffffc42e, 60);
            return shown(amber);
        });
        return amber;
    }
    static bool lineDrawn(int amber) { return amber > 200; }
    static bool lineGone(int amber) { return amber < 10; }
    static QString text(QQuickItem* row) { return findItem(row, QStringLiteral("value"))->property("text").toString(); }
};

TEST_F(JournalNoticeTest, TheCanvasSaysWhileTheRideIsNotBeingSavedAndWhy) {
    launchSensors();
    launchAccount(std::nullopt);
    makeView();
    showMainWindow(1280, 800);
    sensors->startWorkout(recording::WorkoutMode::Biking);
    scheduler.advance(12);
    journalFiles();
    EXPECT_FALSE(item(QStringLiteral("journalNotice"))->isVisible());
    QRect area;
    {
        const testing_support::FolderSwappedForAFile failing(journalFolder());
        scheduler.advance(5);
        ASSERT_TRUE(spinUntil([&] { return !noticeArea().isEmpty(); }));
        EXPECT_EQ(item(QStringLiteral("journalNoticeText"))->property("text").toString(),
                  "This ride is not being saved: Not a directory");
        area = noticeArea();
        EXPECT_GT(amberPixelsIn(area, lineDrawn), 200) << "the line is drawn";
        EXPECT_NEAR(area.center().x(), 640, 2) << "in the middle";
        EXPECT_GT(area.top(), 800 - 60) << "at the bottom of the canvas";
        shootAtDefaultAndMinimum(QStringLiteral("canvas-ride-not-saved"));
    }
    scheduler.advance(5);  // the next write works
    ASSERT_TRUE(spinUntil([&] { return sensors->journalNotice().isEmpty(); }));
    EXPECT_FALSE(item(QStringLiteral("journalNotice"))->isVisible());
    EXPECT_LT(amberPixelsIn(area, lineGone), 10) << "the line is gone";
}

// After the stop nothing writes on its own any more: the journal tries again by itself, and until it works the
// popover's status line says that the workout is not on disk, so the rider can push it or save a TCX first.
TEST_F(JournalNoticeTest, AfterTheStopThePopoverSaysThePendingWorkoutIsNotOnDiskUntilAWriteWorks) {
    launchSensors();
    launchAccount(std::nullopt);
    makeView();
    showMainWindow(1280, 800);
    sensors->startWorkout(recording::WorkoutMode::Biking);
    scheduler.advance(33);
    journalFiles();
    std::shared_ptr<recording::WorkoutRecording> ridden;
    {
        const testing_support::FolderSwappedForAFile failing(journalFolder());
        sensors->stopWorkout();
        ridden = sensors->pendingPush();
        ASSERT_TRUE(ridden);
        scheduler.runDue();
        ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("statusLine")) && item(QStringLiteral("statusLine"))->isVisible(); }));
        ASSERT_TRUE(spinUntil([&] { return !sensors->pendingTrouble().isEmpty(); }));
        EXPECT_EQ(item(QStringLiteral("statusLine"))->property("text").toString(),
                  "THIS RIDE IS NOT BEING SAVED: NOT A DIRECTORY\nREADY TO PUSH");
        EXPECT_EQ(sensors->journalNotice(), "This ride is not being saved: Not a directory") << "the canvas too";
        ASSERT_TRUE(spinUntil([&] { return placed("statusLine"); }));
        shoot(QStringLiteral("push-popover-not-saved"));
        pass(12.0);  // still failing: tried again, still said
        EXPECT_EQ(view->pushPopover()->statusLine(), "THIS RIDE IS NOT BEING SAVED: NOT A DIRECTORY\nREADY TO PUSH");
    }
    pass(6.0);
    ASSERT_TRUE(spinUntil([&] { return sensors->pendingTrouble().isEmpty(); }));
    EXPECT_EQ(item(QStringLiteral("statusLine"))->property("text").toString(), "READY TO PUSH");

    window.reset();
    view.reset();
    launchSensors();  // killed: the next launch finds every second
    ASSERT_TRUE(sensors->pendingPush());
    EXPECT_EQ(recording::workout_payload_json(sensors->pendingPush()->payload_with_limit(100000)),
              recording::workout_payload_json(ridden->payload_with_limit(100000)));
}

// Pushed to the webhook or trashed while the journal folder cannot be written (a plain file stands in its place),
// or while it is moved aside with nothing in its place (a sync tool; the file is not gone, only away with it): the
// canvas says that the journal cannot be removed until it can, which is at most a few seconds after the folder
// is back; then the line goes, and a quit and a launch bring nothing back to be pushed again.
TEST_F(JournalNoticeTest, AFinishedWorkoutsJournalThatCannotBeRemovedIsSaidUntilItIsGone) {
    using Spell = std::function<std::shared_ptr<testing_support::FolderMovedAside>(const QString& folder)>;
    const Spell swapped = [](const QString& f) { return std::make_shared<testing_support::FolderSwappedForAFile>(f); };
    const Spell movedAside = [](const QString& f) { return std::make_shared<testing_support::FolderMovedAside>(f); };
    const struct {
        const char* how;
        const char* key;
        qsizetype hooks;  // webhook posts
        Spell spell;
        const char* reason;
        const char* shot;
    } cases[] = {
        {"pushed to the webhook", "pushToWebhookKey", 1, swapped, "Not a directory", "canvas-journal-not-removed"},
        {"trashed", "trashKey", 0, swapped, "Not a directory", nullptr},
        {"pushed to the webhook, the folder moved aside", "pushToWebhookKey", 1, movedAside,
         "No such file or directory", "canvas-journal-folder-away"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const qsizetype hooksBefore = requestLines().filter(QStringLiteral("POST /hook")).size();
        launchSensors();
        launchAccount(std::nullopt);
        makeView();
        showMainWindow(1280, 800);
        ride(90);
        scheduler.runDue();  // the popover opens
        ASSERT_TRUE(spinUntil([&] { return placed(c.key); }));
        ASSERT_EQ(journalFiles().size(), 1);
        QRect area;
        {
            const std::shared_ptr<testing_support::FolderMovedAside> failing = c.spell(journalFolder());
            const QString said =
                QStringLiteral("A finished workout's journal cannot be removed: ") + QLatin1String(c.reason);
            click(item(QString::fromLatin1(c.key)));
            ASSERT_TRUE(spinUntil([&] { return !sensors->hasPendingPush(); }));
            ASSERT_TRUE(spinUntil([&] { return !noticeArea().isEmpty(); }));
            EXPECT_EQ(item(QStringLiteral("journalNoticeText"))->property("text").toString(), said);
            area = noticeArea();
            EXPECT_GT(amberPixelsIn(area, lineDrawn), 200) << "the line is drawn";
            EXPECT_NEAR(area.center().x(), 640, 2) << "in the middle";
            EXPECT_GT(area.top(), 800 - 60) << "at the bottom of the canvas";
            if (c.shot) shootAtDefaultAndMinimum(QLatin1String(c.shot));
            window->resize(window->minimumSize());
            ASSERT_TRUE(spinUntil([&] { return window->size() == window->minimumSize(); }));
            EXPECT_FALSE(item(QStringLiteral("journalNoticeText"))->property("truncated").toBool())
                << "the whole line at the smallest size too";
            window->resize(1280, 800);
            pass(12.0);  // tried again, and again
            EXPECT_EQ(sensors->journalNotice(), said);
            EXPECT_EQ(QDir(failing->away()).entryList(QDir::Files).size(), 1) << "still on disk";
        }
        for (int second = 0; second < 10 && !journalFiles().isEmpty(); ++second) pass(1.0);
        EXPECT_TRUE(journalFiles().isEmpty()) << "removed within 10 s of the folder coming back";
        ASSERT_TRUE(spinUntil([&] { return noticeArea().isEmpty(); }));
        EXPECT_LT(amberPixelsIn(area, lineGone), 10) << "the line is gone";

        std::optional<bool> goOn;
        view->quitConfirmation()->confirm([&goOn](bool answer) { goOn = answer; });
        EXPECT_EQ(goOn, true) << "nothing is at stake: the quit asks nothing";
        window.reset();
        view.reset();
        launchSensors();
        EXPECT_FALSE(sensors->hasPendingPush()) << "nothing restored";
        EXPECT_EQ(requestLines().filter(QStringLiteral("POST /hook")).size() - hooksBefore, c.hooks);
    }
}

TEST_F(JournalNoticeTest, AJournalThatCouldNotBeReadAtLaunchIsNamedOnTheCanvas) {
    const QString name = QStringLiteral("0b000000-0000-4000-8000-00000000000c.journal");
    QDir().mkpath(journalFolder());
    QFile noise(QDir(journalFolder()).filePath(name));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    noise.write(QByteArray(4000, '\x7f'));
    noise.close();
    launchSensors();
    launchAccount(std::nullopt);
    makeView();
    showMainWindow(1280, 800);
    ASSERT_TRUE(spinUntil([&] { return !noticeArea().isEmpty(); }));
    EXPECT_EQ(item(QStringLiteral("journalNoticeText"))->property("text").toString(),
              "A workout journal could not be read: " + name);
    EXPECT_GT(amberPixelsIn(noticeArea(), lineDrawn), 200);
    shootAtDefaultAndMinimum(QStringLiteral("canvas-journal-unreadable"));
    EXPECT_TRUE(QFile::exists(noise.fileName())) << "left where it is";
}

// A record in the middle of the journal does not read: the records after it do, and the summary says how many
// seconds are missing.
TEST_F(JournalNoticeTest, AWorkoutRestoredPastADamagedRecordSaysWhatCouldNotBeRead) {
    launchSensors();
    launchAccount(std::nullopt);
    sensors->startWorkout(recording::WorkoutMode::Biking);
    scheduler.advance(40);
    const QString path = onlyJournal();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    ASSERT_GE(lines.size(), 6);
    const qsizetype damaged = lines.size() / 2;
    const int missing = int(QJsonDocument::fromJson(lines[damaged]).object()[QStringLiteral("samples")].toArray().size());
    ASSERT_GT(missing, 0);
    lines[damaged] = lines[damaged].left(lines[damaged].size() / 2);  // torn, and glued to nothing
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
    file.close();

    launchSensors();  // killed mid-ride
    ASSERT_TRUE(sensors->pendingPush());
    EXPECT_EQ(sensors->pendingPush()->payload_with_limit(1000).samples.back().t, 40) << "the records after it are read";
    EXPECT_EQ(sensors->pendingLostSeconds(), missing);
    makePopover();
    showPopover();
    QQuickItem* lost = item(QStringLiteral("rowLOST"));
    ASSERT_TRUE(lost);
    EXPECT_TRUE(lost->isVisible());
    EXPECT_EQ(text(lost), QStringLiteral("%1 s could not be read").arg(missing));
    shoot(QStringLiteral("push-popover-lost"));
}

}  // namespace
