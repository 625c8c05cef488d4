/*
 * Checks how the session log names, formats, orders, prunes and exports its files, by running a
 * real SessionLog on a temporary folder and reading the bytes back. The fixture owns the folder, a
 * clock that moves only when a test advances it, and the list of problems the log reports. A test
 * builds its log with makeLog, calls start, which picks the file and prunes old ones, and then
 * writes entries. Before the live file is read for its entries, waitUntilWritten or exportTo has
 * to bring it up to date.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QThread>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "SessionLog/SessionLog.hpp"
#include "Support/Clock.hpp"
#include "support/file_size_limit.hpp"

namespace {

// A file that cannot be opened reads as empty bytes, so a missing file and an empty one look alike
// to the caller.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates an empty file, or empties one that exists; the parent folder must already be there. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Sorted by name, which is also oldest first, because the date and time in the names run from year
// to second with fixed widths.
QStringList sessionFiles(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("session-*.log")}, QDir::Files, QDir::Name);
}

// The callback made by makeLog captures this fixture, so a log has to be gone before the fixture
// is. The tests ensure that by holding it in a local variable. root stands before dir because dir
// is built from it.
struct SessionLogTest : ::testing::Test {
    QTemporaryDir root;
    QString dir = root.filePath(QStringLiteral("state/pedalwick/logs"));  // not there yet: start creates it
    // 07:05:09.123 local time on 3 February 2026.
    ManualClock clock{QDateTime(QDate(2026, 2, 3), QTime(7, 5, 9, 123), Qt::LocalTime)};
    // Held by the callback while it appends, since entries may be logged from several threads.
    std::mutex problemsLock;
    // Pairs of target and error flag: a warning adds false, an error adds true, and lower levels
    // add nothing.
    std::vector<std::pair<std::string, bool>> problems;

    // Leaves the log unstarted, so a test can first fill the folder or log something early. The
    // target is copied into a string because a string_view does not own its characters.
    std::unique_ptr<SessionLog> makeLog() {
        return std::make_unique<SessionLog>(dir, clock, [this](std::string_view target, bool error) {
            std::lock_guard lock(problemsLock);
            problems.emplace_back(std::string(target), error);
        });
    }
    // Entry stamps are in UTC while the file name uses local time, so expected stamps are computed
    // from the clock and hold in whatever time zone the tests run.
    QString utcStamp() const { return clock.wallNow().toUTC().toString(Qt::ISODateWithMs); }
};

TEST_F(SessionLogTest, WritesOneFilePerSessionInTheLineFormat) {
    auto log = makeLog();
    log->start();
    EXPECT_EQ(log->filePath(), dir + QStringLiteral("/session-2026-02-03_07-05-09.log"));
    // Taken before the clock moves: the header carries the moment of start, ending in 09.123, and
    // the entries below carry 09.623.
    const QString headerTime = utcStamp();
    clock.advance(0.5);
    log->info("app", QStringLiteral("Keeping the display awake"));
    log->warn("ble", QStringLiteral("Lost the trainer"));
    log->error("push", QStringLiteral("two\nlines"));
    // Written directly to the log, Debug and Trace entries do reach the file; the Info threshold
    // in the next test applies to records from the core.
    log->write(logging::LogLevel::Debug, "erg", QStringLiteral("debug"));
    log->write(logging::LogLevel::Trace, "erg", QString::fromUtf16(u"trace \u00e9"));
    log->waitUntilWritten();

    const QString t = utcStamp();
    const QStringList lines = QString::fromUtf8(readAll(log->filePath())).split(u'\n');
    // One header, five entries of which one spans two lines, and the empty piece after the last
    // line break: 1 + 6 + 1 = 8.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$")).match(t).hasMatch());
    EXPECT_TRUE(lines[0].startsWith(headerTime + QStringLiteral(" INFO  [app] PedalWick "))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], t + QStringLiteral(" INFO  [app] Keeping the display awake"));
    EXPECT_EQ(lines[2], t + QStringLiteral(" WARN  [ble] Lost the trainer"));
    EXPECT_EQ(lines[3], t + QStringLiteral(" ERROR [push] two"));
    EXPECT_EQ(lines[4], QStringLiteral("lines"));  // a line break in a message continues on the next line
    EXPECT_EQ(lines[5], t + QStringLiteral(" DEBUG [erg] debug"));
    EXPECT_EQ(lines[6], t + QString::fromUtf16(u" TRACE [erg] trace \u00e9"));
    EXPECT_EQ(lines[7], QString());
    EXPECT_EQ(problems, (std::vector<std::pair<std::string, bool>>{{"ble", false}, {"push", true}}));
}

// While a log is started, the free logging functions end up in its file, with a target such as
// pedalwick::plan shortened to plan. Of the three records only the warning counts as a problem.
TEST_F(SessionLogTest, CoreRecordsReachTheFileFromInfoUp) {
    auto log = makeLog();
    log->start();
    logging::info("pedalwick::plan", "plan loaded");
    logging::warn("pedalwick::decode", "short packet");
    logging::debug("pedalwick::plan", "dropped");
    log->waitUntilWritten();
    const QString text = QString::fromUtf8(readAll(log->filePath()));
    EXPECT_TRUE(text.contains(QStringLiteral(" INFO  [plan] plan loaded\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(" WARN  [decode] short packet\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("dropped")));
    EXPECT_EQ(problems.size(), 1u);
    log.reset();
    logging::warn("pedalwick::plan", "after the log is gone");  // the sink went with the log
    EXPECT_EQ(problems.size(), 1u);
}

// The problem callback does not depend on an open file: the early warning is counted although its
// text is never written.
TEST_F(SessionLogTest, EntriesBeforeStartAreDroppedButProblemsCounted) {
    auto log = makeLog();
    log->warn("ble", QStringLiteral("early"));
    log->start();
    log->waitUntilWritten();
    EXPECT_FALSE(readAll(log->filePath()).contains("early"));
    EXPECT_EQ(problems.size(), 1u);
}

// No order between threads is promised, so the test keeps one counter per thread and checks that
// each thread's numbers run from 0 without a gap.
TEST_F(SessionLogTest, EntriesFromOneThreadKeepTheirOrderAndTimes) {
    auto log = makeLog();
    log->start();
    std::vector<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        threads.push_back(QThread::create([&log, t] {
            for (int i = 0; i < 200; ++i) log->info("app", QStringLiteral("t%1 %2").arg(t).arg(i));
        }));
        threads.back()->start();
    }
    // Waiting comes before deleting, as a QThread must not be destroyed while it runs. It also
    // guarantees that the two entries below are the last lines of the file.
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    log->info("app", QStringLiteral("first"));
    clock.advance(0.001);
    log->info("app", QStringLiteral("second"));
    log->waitUntilWritten();
    const QStringList lines = QString::fromUtf8(readAll(log->filePath())).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 800 + 2);
    std::vector<int> next(4, 0);
    for (const QString& line : lines.mid(1, 800)) {
        // Takes the text after the first "] ", for example "t2 17", which must match the counter
        // of thread 2 when that stands at 17.
        const QStringList words = line.section(QStringLiteral("] "), 1).split(u' ');
        const int t = words[0].mid(1).toInt();
        EXPECT_EQ(words[1].toInt(), next[t]++);
    }
    // Only the end of the stamp is compared, because the UTC hour depends on the machine's time
    // zone. The 1 ms step turns .123 into .124.
    EXPECT_TRUE(lines[801].endsWith(QStringLiteral(".123Z INFO  [app] first")));
    EXPECT_TRUE(lines[802].endsWith(QStringLiteral(".124Z INFO  [app] second")));
}

// The 25 old files and the new one make 26, so six go: days 1 to 6. The oldest one kept is
// therefore day 7, and the previous session is day 25.
TEST_F(SessionLogTest, KeepsTheTwentyNewestSessionsAndNothingElseIsTouched) {
    QDir().mkpath(dir);
    for (int day = 1; day <= 25; ++day) touch(dir + QStringLiteral("/session-2026-01-%1_10-00-00.log").arg(day, 2, 10, QLatin1Char('0')));
    // Each name misses the session-*.log pattern by its prefix or its extension, and two carry
    // dates older than any session here.
    const QStringList strangers = {QStringLiteral("notes.log"), QStringLiteral("session-2000-01-01.txt"),
                                   QStringLiteral("crash-2000-01-01.log")};
    for (const QString& name : strangers) touch(dir + u'/' + name);
    auto log = makeLog();
    log->start();
    // Read straight after start with no wait in between, so pruning has to be finished when start
    // returns.
    const QStringList kept = sessionFiles(dir);
    ASSERT_EQ(kept.size(), 20);
    EXPECT_EQ(kept.first(), QStringLiteral("session-2026-01-07_10-00-00.log"));
    EXPECT_EQ(kept.last(), QStringLiteral("session-2026-02-03_07-05-09.log"));
    for (const QString& name : strangers) EXPECT_TRUE(QFile::exists(dir + u'/' + name)) << name.toStdString();
    EXPECT_EQ(log->previousSession(), dir + QStringLiteral("/session-2026-01-25_10-00-00.log"));
}

// The new file of 2026 sorts before all 25 files of 2027, so pruning purely by name would delete
// the live log first. It has to survive along with the 19 latest others, days 7 to 25.
TEST_F(SessionLogTest, AClockSetBackNeverPrunesOrAnswersTheWrongSession) {
    QDir().mkpath(dir);
    for (int day = 1; day <= 25; ++day) touch(dir + QStringLiteral("/session-2027-01-%1_10-00-00.log").arg(day, 2, 10, QLatin1Char('0')));
    auto log = makeLog();
    log->start();
    log->info("app", QStringLiteral("still here"));
    log->waitUntilWritten();
    const QStringList kept = sessionFiles(dir);
    EXPECT_EQ(kept.size(), 20);
    EXPECT_TRUE(kept.contains(QStringLiteral("session-2026-02-03_07-05-09.log")));
    EXPECT_TRUE(kept.contains(QStringLiteral("session-2027-01-25_10-00-00.log")));
    EXPECT_FALSE(kept.contains(QStringLiteral("session-2027-01-06_10-00-00.log")));
    EXPECT_TRUE(readAll(log->filePath()).contains("still here"));
    EXPECT_EQ(log->previousSession(), std::nullopt);  // only later names are there
}

// The clock never moves here, so the three logs want the same name and the later ones take the
// suffixes _2 and _3. Asked once all three files exist, each log still answers the one just before
// its own.
TEST_F(SessionLogTest, LaunchesInTheSameSecondGetTheirOwnFilesInOrder) {
    auto first = makeLog();
    first->start();
    first->info("app", QStringLiteral("first session"));
    first->waitUntilWritten();
    auto second = makeLog();
    second->start();
    auto third = makeLog();
    third->start();
    EXPECT_EQ(second->filePath(), dir + QStringLiteral("/session-2026-02-03_07-05-09_2.log"));
    EXPECT_EQ(third->filePath(), dir + QStringLiteral("/session-2026-02-03_07-05-09_3.log"));
    EXPECT_TRUE(readAll(first->filePath()).contains("first session"));  // not emptied
    EXPECT_EQ(third->previousSession(), second->filePath());
    EXPECT_EQ(second->previousSession(), first->filePath());
    EXPECT_EQ(first->previousSession(), std::nullopt);
}

TEST_F(SessionLogTest, ExportCopiesEverythingWrittenSoFar) {
    auto log = makeLog();
    log->start();
    log->info("app", QStringLiteral("just before the export"));
    const QString target = root.filePath(QStringLiteral("export.log"));
    touch(target);
    // No waitUntilWritten comes first: the export itself has to include entries still on their way
    // to the file. An empty optional means success; otherwise it holds the reason.
    EXPECT_EQ(log->exportTo(target), std::nullopt);
    EXPECT_EQ(readAll(target), readAll(log->filePath()));
    EXPECT_TRUE(readAll(target).contains("just before the export\n"));

    // Onto the live file itself (also by another path to it): nothing is lost and the log goes on.
    EXPECT_EQ(log->exportTo(log->filePath()), std::nullopt);
    // The same file under a different spelling, which a plain comparison of path strings would not
    // recognise.
    EXPECT_EQ(log->exportTo(dir + QStringLiteral("/../logs/") + QFileInfo(log->filePath()).fileName()), std::nullopt);
    log->info("app", QStringLiteral("after"));
    log->waitUntilWritten();
    const QByteArray live = readAll(log->filePath());
    EXPECT_TRUE(live.contains("just before the export\n"));
    EXPECT_TRUE(live.contains("after\n"));

    EXPECT_NE(log->exportTo(root.filePath(QStringLiteral("no/such/folder/export.log"))), std::nullopt);
}

// The disk fills during an export: an earlier file at the destination stays as it was and the reason comes
// back, for a log that fits a write buffer and for one larger than that.
TEST_F(SessionLogTest, AnExportOnAFullDiskLeavesTheEarlierFileAndSaysWhy) {
    struct Case {
        const char* name;
        int lines;
    };
    // An entry takes about 60 bytes, so the logs come to roughly 2.4 kB and 123 kB. Both exceed
    // the 1000 byte limit set below.
    const Case cases[] = {{"fits a write buffer", 40}, {"larger than a write buffer", 2000}};
    for (const Case& c : cases) {
        auto log = makeLog();
        log->start();
        for (int i = 0; i < c.lines; ++i) log->info("app", QStringLiteral("line %1 of the session").arg(i));
        // Has to come before the limit, so that the export runs into it and not the log's own
        // writes.
        log->waitUntilWritten();
        const QString target = root.filePath(QStringLiteral("export.log"));
        {
            QFile earlier(target);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier export\n");
        }
        std::optional<QString> failure;
        {
            // Kept to its own block, since the next case must again write a log far larger than
            // 1000 bytes.
            const testing_support::FileSizeLimit full(1000);  // less than the session file
            failure = log->exportTo(target);
        }
        // The system's text for EFBIG, the error for a write past the file size limit.
        EXPECT_EQ(failure, QStringLiteral("File too large")) << c.name;
        EXPECT_EQ(readAll(target), QByteArray("an earlier export\n")) << c.name;
        // The pattern also catches temporary files whose names extend the target's name.
        EXPECT_EQ(QDir(root.path()).entryList({QStringLiteral("export*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("export.log")})
            << c.name << ": no leftovers";
    }
}

// A plain file in the folder's place blocks its creation even for root, which a permission bit
// would not. Warnings are still counted, and the export has no session file to copy.
TEST_F(SessionLogTest, AnUnwritableFolderDropsEntriesAndExportFails) {
    touch(root.filePath(QStringLiteral("blocked")));
    dir = root.filePath(QStringLiteral("blocked/logs"));  // a file stands where the folder should be
    auto log = makeLog();
    log->start();
    log->warn("ble", QStringLiteral("nowhere"));
    log->waitUntilWritten();
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(log->previousSession(), std::nullopt);
    EXPECT_NE(log->exportTo(root.filePath(QStringLiteral("export.log"))), std::nullopt);
}

}  // namespace
