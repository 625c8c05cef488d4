/*
 * Follows a crash report from the reports folder to the body that is sent. A test places files
 * with chosen modification times, stores the time of the last check in the settings, and calls
 * checkAtLaunch, which compares the two and may start asking; answer then sends or declines. The
 * fixture replaces the sender with a function that keeps the body and replies at once, and the
 * clock with one moved by hand, so outcomes can be checked right after the call. What the reporter
 * did is read from the stored setting, the kept bodies and the captured log.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "Support/Clock.hpp"
#include "Support/Settings.hpp"
#include "SupportServices/CrashReporter.hpp"
#include "support/log_capture.hpp"

namespace {

// The moment the tests store as the previous check; files are placed a number of seconds after it.
const QDateTime lastCheck(QDate(2026, 3, 1), QTime(12, 0, 0), Qt::UTC);

// Holds what a reporter works with. Members are built in the order they are declared, so folder
// has to stay above settings, whose path lies inside it.
class CrashReporterTest : public ::testing::Test {
protected:
    CrashReporterTest() : settings(folder.filePath(QStringLiteral("settings.ini"))) {
        QDir().mkpath(reportsFolder());
    }

    QString reportsFolder() const { return folder.filePath(QStringLiteral("logs")); }

    // A file in the reports folder, last modified at `modified`.
    QString place(const QString& name, const QByteArray& bytes, const QDateTime& modified) {
        // The file is opened for writing, so placing the same name twice replaces the first
        // content.
        const QString path = QDir(reportsFolder()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.flush();  // written before the time is set, so closing changes nothing
        // setFileTime needs the file open, so it has to run before the QFile goes out of scope.
        EXPECT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        return path;
    }

    // The sender passed here captures this fixture, so the reporter must not outlive it. The
    // previous log is a path or nothing; nothing stands for a launch with no earlier session log.
    std::unique_ptr<CrashReporter> reporter(std::optional<QString> previousLog = std::nullopt) {
        return std::make_unique<CrashReporter>(
            settings, clock,
            CrashReporter::Sources{reportsFolder(), [previousLog] { return previousLog; }, QStringLiteral("1.2.0"),
                                   QString(), QStringLiteral("Debian GNU/Linux 12 (bookworm), Linux 6.1.0"),
                                   QStringLiteral("pedalwick.app")},
            [this](const QByteArray& body, CrashReporter::Done done) {
                // The body is stored before the reply, so it can be examined for a failed send
                // too.
                sent.push_back(body);
                // The reply comes inside the call: by the time answer returns, the result has been
                // logged.
                done(sendFailure);
            });
    }

    // With nothing sent this is an empty object, so lookups in it fail as plain mismatches instead
    // of reading past the end of the vector.
    QJsonObject lastSent() const { return sent.empty() ? QJsonObject() : QJsonDocument::fromJson(sent.back()).object(); }

    QTemporaryDir folder;
    Settings settings;
    // 21 hours after lastCheck, so the reports placed at most an hour after that check are already
    // in the past.
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0), Qt::UTC)};
    std::vector<QByteArray> sent;
    // nullopt makes the sender report success; a text makes it fail with that text. Set it before
    // answer is called.
    std::optional<QString> sendFailure;
    testing_support::LogCapture logs{logging::LogLevel::Info};
};

TEST_F(CrashReporterTest, TheFirstCheckOnlyRecordsItsTime) {
    // Newer than lastCheck, but no earlier check is stored, so there is nothing to compare it with
    // and it is not offered.
    place(QStringLiteral("pedalwick-2026-03-01_13-00-00.crash"), "crashed", lastCheck.addSecs(3600));
    auto crash = reporter();
    crash->checkAtLaunch();
    EXPECT_FALSE(crash->asking());
    // The clock's 09:00 on 2 March, stored as ISO text in UTC with milliseconds.
    EXPECT_EQ(settings.text(CrashReporter::checkedAtKey), QStringLiteral("2026-03-02T09:00:00.000Z"));
    // A stored value that is not a date counts as absent too.
    settings.set(CrashReporter::checkedAtKey, QStringLiteral("yesterday"));
    crash->checkAtLaunch();
    EXPECT_FALSE(crash->asking());
}

// Tries one file at a time against the rules for a report's name, size and age, then two valid
// ones together to see which wins.
TEST_F(CrashReporterTest, OnlyTheNewestReportOfThisApplicationModifiedAfterTheLastCheckIsOffered) {
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 secondsAfterCheck;
        bool offered;
    };
    const Case cases[] = {
        {"pedalwick-a.crash", "x", 0, false},            // modified exactly at the check
        {"pedalwick-b.crash", "x", 60, true},
        {"PedalWick-c.ips", "x", 60, true},              // the name is compared lower-cased
        {"pedalwick-d.CRASH", "x", 60, false},           // the extension is compared as stored
        {"pedalwick-e.log", "x", 60, false},
        {"otherapp-f.crash", "x", 60, false},
        {"pedalwick-g.crash", "", 60, false},            // a running session's own, still empty report
        {".pedalwick-h.crash", "x", 60, false},
    };
    for (const Case& c : cases) {
        // The folder is emptied between cases; otherwise the file from pedalwick-b.crash would
        // still be found and make the later refusals fail.
        QDir(reportsFolder()).removeRecursively();
        QDir().mkpath(reportsFolder());
        place(QString::fromLatin1(c.name), c.bytes, lastCheck.addSecs(c.secondsAfterCheck));
        const auto found = CrashReporter::newestReport(reportsFolder(), lastCheck);
        EXPECT_EQ(found.has_value(), c.offered) << c.name;
    }
    QDir(reportsFolder()).removeRecursively();
    QDir().mkpath(reportsFolder());
    // Both files qualify, at 60 and 120 seconds after the check; the later modification time
    // decides. By name the result would not differ from chance, so the times are what to keep
    // apart.
    place(QStringLiteral("pedalwick-older.crash"), "x", lastCheck.addSecs(60));
    const QString newest = place(QStringLiteral("pedalwick-newer.crash"), "x", lastCheck.addSecs(120));
    EXPECT_EQ(CrashReporter::newestReport(reportsFolder(), lastCheck), newest);
    // A folder that does not exist counts as one without reports.
    EXPECT_FALSE(CrashReporter::newestReport(folder.filePath(QStringLiteral("missing")), lastCheck).has_value());
}

TEST_F(CrashReporterTest, DecliningLogsItAndTheReportIsNeverOfferedAgain) {
    // With a stored time the launch check goes on to look for reports instead of just recording
    // the time.
    settings.set(CrashReporter::checkedAtKey, lastCheck.toString(Qt::ISODateWithMs));
    place(QStringLiteral("pedalwick-2026-03-01_13-00-00.crash"), "crashed", lastCheck.addSecs(3600));
    auto crash = reporter();
    crash->checkAtLaunch();
    ASSERT_TRUE(crash->asking());
    EXPECT_EQ(crash->reportName(), QStringLiteral("pedalwick-2026-03-01_13-00-00.crash"));
    EXPECT_EQ(crash->informativeText(),
              QStringLiteral("Send the crash report and that session's log to help fix it? They include your system's "
                             "name and version, the devices you connected and what the app was doing. See "
                             "pedalwick.app/privacy."));
    crash->answer(false, QStringLiteral("ignored"));
    EXPECT_FALSE(crash->asking());
    // Declining drops the note as well: the sender is not called.
    EXPECT_TRUE(sent.empty());

    // The second check gets a later time than the first, while the test leaves the report itself
    // untouched.
    clock.advance(3600);
    crash->checkAtLaunch();
    EXPECT_FALSE(crash->asking());
    const auto messages = logs.messages();
    // The whole list is compared, so the second check must not log that it found the report again.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Found a crash report from the last session: pedalwick-2026-03-01_13-00-00.crash",
                            "Crash report not sent"}));
}

TEST_F(CrashReporterTest, SendingCarriesTheReportsTailTheNoteAndThePreviousLogsTail) {
    settings.set(CrashReporter::checkedAtKey, lastCheck.toString(Qt::ISODateWithMs));
    // The kept part starts inside a two-byte character, which becomes U+FFFD.
    QByteArray report = QByteArray(100, 'a') + "\xC3\xA9" + QByteArray(CrashReporter::reportTailBytes - 1, 'b');
    // The report is 100 + 2 + (reportTailBytes - 1) bytes, 101 more than the limit. Dropping the
    // first 101 removes the letters and \xC3, so the kept part begins with a lone \xA9.
    place(QStringLiteral("pedalwick-x.crash"), report, lastCheck.addSecs(10));
    const QString log = folder.filePath(QStringLiteral("session-previous.log"));
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 50 bytes over the limit: the z's must go and the l's must stay, which shows that the end
        // of the log is kept, not its start.
        file.write(QByteArray(50, 'z') + QByteArray(CrashReporter::logTailBytes, 'l'));
    }
    auto crash = reporter(log);
    crash->checkAtLaunch();
    ASSERT_TRUE(crash->asking());
    // 1500 user-perceived characters, each a letter with a combining accent: 1000 are kept, none cut.
    QString note;
    for (int i = 0; i < 1500; ++i) note += QString::fromUtf16(u"e\u0301");
    crash->answer(true, note);
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject body = lastSent();
    // QJsonObject gives its keys in sorted order, so this list is alphabetical and does not show
    // the order in which they were inserted.
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("app_version"), QStringLiteral("build"), QStringLiteral("log"),
                                        QStringLiteral("macos"), QStringLiteral("note"), QStringLiteral("report"),
                                        QStringLiteral("report_name")}));
    EXPECT_EQ(body[QStringLiteral("app_version")].toString(), QStringLiteral("1.2.0"));
    EXPECT_EQ(body[QStringLiteral("build")].toString(), QStringLiteral("?"));
    EXPECT_EQ(body[QStringLiteral("macos")].toString(), QStringLiteral("Debian GNU/Linux 12 (bookworm), Linux 6.1.0"));
    EXPECT_EQ(body[QStringLiteral("report_name")].toString(), QStringLiteral("pedalwick-x.crash"));
    EXPECT_EQ(body[QStringLiteral("report")].toString(),
              QString(QChar(0xFFFD)) + QString(CrashReporter::reportTailBytes - 1, u'b'));
    // Each kept character is two UTF-16 units, the letter and its accent, so 1000 characters have
    // size 2000. A limit counted in QChars would give 1000.
    EXPECT_EQ(body[QStringLiteral("note")].toString().size(), 2000);
    EXPECT_EQ(body[QStringLiteral("log")].toString(), QString(CrashReporter::logTailBytes, u'l'));
    EXPECT_EQ(logs.messages().back(), "Crash report sent");
}

TEST_F(CrashReporterTest, WithoutAPreviousLogTheBodyHasSixKeysAndAFailedSendIsLogged) {
    settings.set(CrashReporter::checkedAtKey, lastCheck.toString(Qt::ISODateWithMs));
    place(QStringLiteral("pedalwick-x.crash"), "short report", lastCheck.addSecs(10));
    sendFailure = QStringLiteral("Not signed in");
    auto crash = reporter();
    crash->checkAtLaunch();
    crash->answer(true, QString());
    const QJsonObject body = lastSent();
    // The seven keys of a full body without "log". The note is still among them although it is
    // empty, and the log is left out rather than sent as an empty text.
    EXPECT_EQ(body.size(), 6);
    EXPECT_FALSE(body.contains(QStringLiteral("log")));
    EXPECT_EQ(body[QStringLiteral("report")].toString(), QStringLiteral("short report"));
    EXPECT_EQ(body[QStringLiteral("note")].toString(), QString());
    const auto records = logs.records();
    ASSERT_FALSE(records.empty());
    // A failed send is logged as an error, with the sender's own text at the end of the message.
    EXPECT_EQ(records.back().level, logging::LogLevel::Error);
    EXPECT_EQ(records.back().target, "crash");
    EXPECT_EQ(records.back().message, "Sending the crash report failed: Not signed in");
}

}  // namespace
