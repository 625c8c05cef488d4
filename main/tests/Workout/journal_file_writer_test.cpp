// The journal's writer: an append that fails is taken back and said, under the ticket it was asked with; bytes
// an earlier failure could not take back stay a line of their own, so that the reader skips them alone; an append
// that finds its file gone or cut short writes nothing and says so; a removal says how it went.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "Workout/JournalFileWriter.hpp"
#include "support/file_size_limit.hpp"
#include "support/folder_swapped_for_a_file.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"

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
        writer.append(path(), "{\"samples\":[[1,0,0,0,0,0,true]]}\n", 7, before.size());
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

    writer.append(path(), "{\"note\":\"\"}\n", 8, before.size());
    writer.waitUntilDone();
    const std::vector<JournalFileWriter::Outcome> next = writer.takeOutcomes();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].ticket, 8u);
    EXPECT_FALSE(next[0].error);
    EXPECT_EQ(onDisk(), before + "{\"note\":\"\"}\n");
}

TEST_F(JournalFileWriterTest, BytesLeftWithoutALineEndStayALineOfTheirOwn) {
    const QByteArray torn = "{\"pedalwickJournal\":1}\n{\"samples\":[[1,0";
    put(torn);
    writer.append(path(), "{\"note\":\"\"}\n", 1, torn.size());
    writer.waitUntilDone();
    EXPECT_EQ(onDisk(), "{\"pedalwickJournal\":1}\n{\"samples\":[[1,0\n{\"note\":\"\"}\n");
}

// The journal's folder or file removed from outside, or the file cut short: an append after it would leave a file
// without its beginning, so it writes nothing, makes no folder, and says the file was lost; the journal then
// writes it whole, which puts the whole file in place of what is there.
TEST_F(JournalFileWriterTest, AnAppendThatFindsItsFileGoneOrCutShortWritesNothingAndTheWholeFileGoesInItsPlace) {
    const QString folder = dir.filePath(QStringLiteral("journal"));
    const QString file = QDir(folder).filePath(QStringLiteral("c.journal"));
    const QByteArray header = "{\"pedalwickJournal\":1}\n";
    const QByteArray samples = "{\"samples\":[[1,0,0,0,0,0,true]]}\n";
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* said;
    } cases[] = {
        {"the folder removed", [&folder] { QDir(folder).removeRecursively(); }, "is gone"},
        {"the file removed", [&file] { QFile::remove(file); }, "is gone"},
        {"the file cut short", [&file] { QFile::resize(file, 10); }, "holds 10 of the 56 bytes written to it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        capture.clear();
        QDir(folder).removeRecursively();
        writer.append(file, header, 1, 0);
        writer.waitUntilDone();
        std::vector<JournalFileWriter::Outcome> made = writer.takeOutcomes();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_FALSE(made[0].error) << "the folder is made with the file";
        writer.append(file, samples, 2, made[0].size);
        writer.waitUntilDone();
        made = writer.takeOutcomes();
        ASSERT_EQ(made.size(), 1u);
        ASSERT_EQ(made[0].size, header.size() + samples.size());
        ASSERT_FALSE(made[0].lost);

        c.damage();
        const bool folderThere = QDir(folder).exists();
        writer.append(file, "{\"note\":\"\"}\n", 3, made[0].size);
        writer.waitUntilDone();
        const std::vector<JournalFileWriter::Outcome> lost = writer.takeOutcomes();
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_EQ(lost[0].ticket, 3u);
        EXPECT_TRUE(lost[0].lost);
        EXPECT_FALSE(lost[0].error) << "not a failure: nothing to take back or try again";
        EXPECT_EQ(QDir(folder).exists(), folderThere) << "no folder made for a file without its beginning";
        ASSERT_EQ(capture.records().size(), 1u);
        EXPECT_EQ(capture.records()[0].level, logging::LogLevel::Warn);
        EXPECT_EQ(capture.records()[0].message, "The workout journal " + file.toStdString() + " " + c.said +
                                                    ": it is written again from its start");

        const QByteArray whole = header + samples + "{\"note\":\"\"}\n";
        writer.append(file, whole, 4, 0);
        writer.waitUntilDone();
        const std::vector<JournalFileWriter::Outcome> again = writer.takeOutcomes();
        ASSERT_EQ(again.size(), 1u);
        EXPECT_FALSE(again[0].error);
        EXPECT_EQ(again[0].size, whole.size());
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), whole);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("c.journal")}) << "nothing else left";
    }
}

// A removal asked with a ticket says how it went, however often it is asked; while it fails it is logged once.
TEST_F(JournalFileWriterTest, ARemovalSaysHowItWentAndAFailingOneIsLoggedOnce) {
    const QString folder = dir.filePath(QStringLiteral("journal"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("b.journal"));
    {
        QFile journal(file);
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("{\"pedalwickJournal\":1}\n");
    }
    const auto outcomesOf = [this, &file](std::initializer_list<std::uint64_t> tickets) {
        for (const std::uint64_t ticket : tickets) writer.remove(file, ticket);
        writer.waitUntilDone();
        std::vector<std::pair<std::uint64_t, QString>> seen;
        for (const JournalFileWriter::Outcome& outcome : writer.takeOutcomes()) {
            seen.emplace_back(outcome.ticket, outcome.error.value_or(QStringLiteral("removed")));
        }
        return seen;
    };
    using Seen = std::vector<std::pair<std::uint64_t, QString>>;
    {
        const testing_support::FolderSwappedForAFile failing(folder);
        EXPECT_EQ(outcomesOf({3, 4}), (Seen{{3, "Not a directory"}, {4, "Not a directory"}}));
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(outcomesOf({5, 6}), (Seen{{5, "removed"}, {6, "removed"}})) << "a file already gone counts as removed";
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(outcomesOf({0}), Seen{}) << "nobody waits for a removal without a ticket";
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].message,
              "Cannot remove the workout journal " + file.toStdString() + ": Not a directory");
}

}  // namespace
