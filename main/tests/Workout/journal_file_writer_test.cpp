// The journal's writer: an append that fails is taken back and said, under the ticket it was asked with; bytes
// an earlier failure could not take back stay a line of their own, so that the reader skips them alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Workout/JournalFileWriter.hpp"
#include "support/file_size_limit.hpp"
#include "support/log_capture.hpp"

namespace {

class JournalFileWriterTest : public ::testing::Test {
protected:
    QString path() const { return QDir(dir.path()).filePath(QStringLiteral("a.journal")); }
    void put(const QByteArray& bytes) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray onDisk() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    testing_support::LogCapture capture;
    QTemporaryDir dir;
    JournalFileWriter writer;
};

TEST_F(JournalFileWriterTest, AnAppendCutShortIsTakenBackAndSaid) {
    const QByteArray before = "{\"pedalwickJournal\":1}\n";
    put(before);
    {
        const testing_support::FileSizeLimit full(static_cast<rlim_t>(before.size() + 10));
        writer.append(path(), "{\"samples\":[[1,0,0,0,0,0,true]]}\n", 7);
        writer.waitUntilDone();
    }
    const std::vector<JournalFileWriter::Outcome> outcomes = writer.takeOutcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].ticket, 7u);
    EXPECT_EQ(outcomes[0].error.value_or(QString()), "File too large");
    EXPECT_EQ(onDisk(), before) << "the ten bytes that went in are gone again";
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].level, logging::LogLevel::Warn);
    EXPECT_EQ(capture.records()[0].message, "Cannot write the workout journal " + path().toStdString() + ": File too large");

    writer.append(path(), "{\"note\":\"\"}\n", 8);
    writer.waitUntilDone();
    const std::vector<JournalFileWriter::Outcome> next = writer.takeOutcomes();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].ticket, 8u);
    EXPECT_FALSE(next[0].error);
    EXPECT_EQ(onDisk(), before + "{\"note\":\"\"}\n");
}

TEST_F(JournalFileWriterTest, BytesLeftWithoutALineEndStayALineOfTheirOwn) {
    put("{\"pedalwickJournal\":1}\n{\"samples\":[[1,0");
    writer.append(path(), "{\"note\":\"\"}\n", 1);
    writer.waitUntilDone();
    EXPECT_EQ(onDisk(), "{\"pedalwickJournal\":1}\n{\"samples\":[[1,0\n{\"note\":\"\"}\n");
}

}  // namespace
