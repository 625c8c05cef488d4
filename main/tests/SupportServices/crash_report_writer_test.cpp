/*
 * Checks both ends of a crash report's life. The first test crashes a separate process, since a
 * fatal signal raised here would end the test program itself, and reads the report left behind.
 * The second works in this process: it fills a folder with leftovers, sweeps it, then calls
 * install and finish in that order and follows the file between them.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "SupportServices/CrashReportWriter.hpp"
#include "crash_helper.hpp"

namespace {

TEST(CrashReportWriter, AFatalSignalLeavesAReportWithTheSignalAndABacktraceAndStillEndsTheProcess) {
    struct Case {
        const char* how;
        const char* signal;
    };
    // A fresh folder for each signal keeps the helper's search to one match.
    for (const Case c : {Case{"segv", "Signal: 11 (SIGSEGV)\n"}, Case{"abort", "Signal: 6 (SIGABRT)\n"}}) {
        QTemporaryDir folder;
        const CrashRun run = crashOnPurpose(folder.path(), QString::fromLatin1(c.how));
        EXPECT_EQ(run.exit, QProcess::CrashExit) << c.how;  // the signal was raised again
        ASSERT_FALSE(run.reportPath.isEmpty()) << c.how;
        const QString text = QString::fromUtf8(run.report);
        EXPECT_TRUE(text.startsWith(QStringLiteral("PedalWick 9.8.7 crashed\nPlatform: Test OS, Linux 1.2.3\nStarted: ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\nProcess: 4242\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.signal))) << text.toStdString();
        // backtrace_symbols_fd writes one line per frame, naming the program's file.
        const QString frames = text.section(QStringLiteral("Backtrace:\n"), 1);
        // section(…, 1) is what follows the heading, and empty if the heading is missing, so a
        // report without a backtrace fails here too.
        EXPECT_GE(frames.count(u'\n'), 3) << text.toStdString();
        EXPECT_TRUE(frames.contains(QStringLiteral("crash_on_purpose"))) << text.toStdString();
    }
}

TEST(CrashReportWriter, ACleanEndRemovesTheEmptyReportAndOnlyEmptyLeftoversAreSweptAway) {
    QTemporaryDir folder;
    // This start time formats to 2026-03-07_18-45-02, the name one of the files below already
    // takes.
    const QDateTime started(QDate(2026, 3, 7), QTime(18, 45, 2));
    // Files of sessions killed without a word (empty) and of one that crashed (not empty).
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("pedalwick-2026-03-06_10-00-00.crash"), {});
    write(QStringLiteral("pedalwick-2026-03-06_11-00-00.crash"), "PedalWick crashed\n");
    write(QStringLiteral("pedalwick-2026-03-07_18-45-02.crash"), "an earlier launch in the same second\n");
    CrashReportWriter::removeEmptyReports(folder.path());
    // Of the three files the empty one from 10-00-00 goes; the two with content stay.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("pedalwick-2026-03-06_11-00-00.crash"),
                           QStringLiteral("pedalwick-2026-03-07_18-45-02.crash")}));

    // An empty optional means success; a value would be the error.
    ASSERT_FALSE(CrashReportWriter::install(folder.path(), started, "header\n").has_value());
    // The name of the earlier launch in the same second is not reused.
    EXPECT_EQ(QFileInfo(CrashReportWriter::filePath()).fileName(), QStringLiteral("pedalwick-2026-03-07_18-45-02-1.crash"));
    EXPECT_TRUE(QFileInfo::exists(CrashReportWriter::filePath()));
    // Masking with the group and other read bits must leave nothing: the report is for its owner.
    EXPECT_EQ(QFileInfo(CrashReportWriter::filePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    CrashReportWriter::finish();
    EXPECT_FALSE(QFileInfo::exists(CrashReportWriter::filePath()));
    // The two are the files that survived the sweep, so finish removed just its own.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

}  // namespace
