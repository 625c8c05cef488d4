// Exporting the session log: a copy where the user chooses, never a move, and the outcome in the log.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "SessionLog/SessionLog.hpp"
#include "Support/Clock.hpp"
#include "Window/LogExport.hpp"

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct LogExportTest : ::testing::Test {
    QTemporaryDir root;
    ManualClock clock{QDateTime(QDate(2026, 2, 3), QTime(7, 5, 9), Qt::LocalTime)};
    std::unique_ptr<SessionLog> log;
    std::unique_ptr<LogExport> exporter;

    void SetUp() override {
        log = std::make_unique<SessionLog>(root.filePath(QStringLiteral("logs")), clock, nullptr);
        log->start();
        log->info("app", QStringLiteral("before the export"));
        exporter = std::make_unique<LogExport>(*log);
    }
    QString sessionText() {
        log->waitUntilWritten();
        return QString::fromUtf8(readAll(log->filePath()));
    }
};

TEST_F(LogExportTest, ProposesTheSessionsOwnNameOnTheDesktop) {
    EXPECT_EQ(exporter->proposedName(), QStringLiteral("session-2026-02-03_07-05-09.log"));
    EXPECT_EQ(exporter->startFolder(), QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Desktop")));
}

TEST_F(LogExportTest, CopiesTheSessionAndKeepsWritingTheOriginal) {
    const QString target = root.filePath(QStringLiteral("copy.log"));
    QFile::remove(target);
    {
        QFile old(target);  // an earlier file there is replaced
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer than nothing\n");
    }
    ASSERT_TRUE(exporter->exportTo(QUrl::fromLocalFile(target)));
    const QString copy = QString::fromUtf8(readAll(target));
    EXPECT_TRUE(copy.contains(QStringLiteral("[app] before the export")));
    EXPECT_FALSE(copy.contains(QStringLiteral("old content")));
    const QString original = sessionText();
    EXPECT_TRUE(original.startsWith(copy)) << "the session file is still there, grown only";
    EXPECT_TRUE(original.endsWith(QStringLiteral(" INFO  [log] Exported to ") + target + u'\n'));
}

TEST_F(LogExportTest, ExportingOntoTheLiveSessionFileLeavesItWhole) {
    const QString live = log->filePath();
    const QString before = sessionText();
    ASSERT_TRUE(exporter->exportTo(QUrl::fromLocalFile(live)));
    const QString after = sessionText();
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_TRUE(after.endsWith(QStringLiteral("[log] Exported to ") + live + u'\n'));
    log->info("app", QStringLiteral("still writing"));
    EXPECT_TRUE(sessionText().endsWith(QStringLiteral("[app] still writing\n")));
}

TEST_F(LogExportTest, AFailureIsOnlyLogged) {
    const QString target = root.filePath(QStringLiteral("missing/folder/copy.log"));
    EXPECT_FALSE(exporter->exportTo(QUrl::fromLocalFile(target)));
    EXPECT_FALSE(QFile::exists(target));
    const QString text = sessionText();
    EXPECT_TRUE(text.contains(QStringLiteral(" ERROR [log] Export to ") + target + QStringLiteral(" failed: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("[app] before the export")));
}

TEST_F(LogExportTest, ANonLocalAddressIsRefused) {
    EXPECT_FALSE(exporter->exportTo(QUrl(QStringLiteral("https://example.invalid/log"))));
    EXPECT_TRUE(sessionText().contains(QStringLiteral("failed: not a local file")));
}

}  // namespace
