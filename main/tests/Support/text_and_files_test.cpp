/*
 * Checks the helpers that meet the outside world: cleaning foreign text, replacing, removing and
 * trashing files, and naming the platform. The file operations return nothing on success and a
 * reason on failure, so an empty optional means the work was done. The tests compare that result
 * with what is really on disk, inside temporary folders. The trash test also changes the working
 * directory and environment of the whole process, and puts them back at its end.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <optional>

#include "Support/FileOps.hpp"
#include "Support/OutsideText.hpp"
#include "Support/PlatformText.hpp"
#include "support/file_size_limit.hpp"

namespace {

// Each unwanted character becomes one blank, with no merging: the carriage return and line feed in
// "a\r\nb" leave two. That keeps a device name from starting a line of its own in a log. Only the
// escape character of a colour sequence is replaced, so "[31m" remains, while accents and emoji
// pass unchanged.
TEST(OutsideTextTest, LineBreaksAndControlCharactersBecomeBlanks) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("Wahoo KICKR 1A2B"), QStringLiteral("Wahoo KICKR 1A2B")},
        {QStringLiteral("name\n2026-01-01T00:00:00.000Z ERROR [app] forged"),
         QStringLiteral("name 2026-01-01T00:00:00.000Z ERROR [app] forged")},
        {QStringLiteral("a\r\nb\tc"), QStringLiteral("a  b c")},
        {QString::fromUtf16(u"x\u0085y\u2028z\u2029w\u007f\u001b[31m"), QStringLiteral("x y z w  [31m")},
        {QString::fromUtf16(u"Herzfrequenz \u00e9\u00fc \U0001F6B4"), QString::fromUtf16(u"Herzfrequenz \u00e9\u00fc \U0001F6B4")},
        {QString(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanOutsideText(c.in), c.out) << c.in.toStdString();
}

TEST(FileOpsTest, WritesReplaceWholeFilesAndFailuresLeaveTheOldOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    EXPECT_FALSE(FileOps::writeAtomically(path, "first").has_value());
    EXPECT_FALSE(FileOps::writeAtomically(path, "second").has_value());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second"));
    // The folder listing would reveal a temporary file left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.json")});  // no leftovers

    // A missing parent folder is reported as a failure, not created.
    EXPECT_TRUE(FileOps::writeAtomically(dir.filePath(QStringLiteral("missing/data.json")), "x").has_value());
    EXPECT_FALSE(FileOps::removeFile(path).has_value());
    EXPECT_FALSE(QFile::exists(path));
    // Removing a file that doesn't exist counts as success, since the wanted state is already
    // reached.
    EXPECT_FALSE(FileOps::removeFile(path).has_value());  // already gone
}

// A disk that fills during a write: the old file stays as it was and the reason comes back, whether the bytes
// went straight to the file or waited in a write buffer that is emptied only at the end.
TEST(FileOpsTest, AWriteThatFailsLeavesTheOldFileAndSaysWhy) {
    struct Case {
        const char* name;
        qsizetype bytes;
    };
    // Both sizes exceed the limit of 1000 set below, so both writes must fail; they differ in when
    // the failure shows.
    const Case cases[] = {{"fits a write buffer", 4000}, {"larger than a write buffer", 200000}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.json"));
        ASSERT_EQ(FileOps::writeAtomically(path, "old plan"), std::nullopt);
        std::optional<QString> failure;
        {
            // The limit lasts only for this block, so the checks after it run without it.
            const testing_support::FileSizeLimit full(1000);
            failure = FileOps::writeAtomically(path, QByteArray(c.bytes, 'x'));
        }
        // This is the system's own text for the error, handed on unchanged.
        EXPECT_EQ(failure, QStringLiteral("File too large")) << c.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("old plan")) << c.name;
        // Hidden files are listed too, because a temporary file may have a name starting with a
        // dot.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plan.json")})
            << c.name << ": no leftovers";
    }
}

// The trash lives in the XDG data folder: a missing one is made first, so the file never lands in "files" and
// "info" folders of the working directory; a data folder that cannot be made is a failure that keeps the file.
TEST(FileOpsTest, TheTrashMakesAMissingDataFolderAndLeavesTheWorkingDirectoryAlone) {
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    // The working directory and XDG_DATA_HOME belong to the whole process, so their old values are
    // kept for the tests that run afterwards.
    const QString previousDirectory = QDir::currentPath();
    const QByteArray previousData = qgetenv("XDG_DATA_HOME");
    ASSERT_TRUE(QDir::setCurrent(work));
    const auto makeFile = [&](const QString& name) {
        QFile file(work + u'/' + name);
        // The lambda returns a value, so it can't use ASSERT_TRUE, which returns without one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    };

    const QString data = dir.filePath(QStringLiteral("home/.local/share"));  // not there yet
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString plan = makeFile(QStringLiteral("Intervals.json"));
    EXPECT_EQ(FileOps::moveToTrash(plan), std::nullopt);
    EXPECT_FALSE(QFile::exists(plan));
    // A trashed file is a pair: the file itself under "files" and a record of the same name plus
    // .trashinfo under "info".
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/Trash/files/Intervals.json")));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/Trash/info/Intervals.json.trashinfo")));
    // An empty listing proves both that the file left and that no "files" or "info" folder
    // appeared here.
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    // No folder can be made below a plain file, even by a user whom permissions wouldn't stop.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));  // a plain file where the data folder's parent should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName() + QStringLiteral("/share")));
    const QString kept = makeFile(QStringLiteral("Tempo.json"));
    const std::optional<QString> failure = FileOps::moveToTrash(kept);
    ASSERT_TRUE(failure.has_value());
    // The reason has to name the path that got in the way.
    EXPECT_TRUE(failure->contains(blocker.fileName())) << failure->toStdString();
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Tempo.json")});

    // Leaves the temporary folder before it is deleted at the end of the test.
    QDir::setCurrent(previousDirectory);
    qputenv("XDG_DATA_HOME", previousData);
}

// An empty name and "Unknown operating system" both count as unknown and are dropped. The comma
// appears only when both the name and the kernel are known, and "linux" is written "Linux".
TEST(PlatformTextTest, TheDistributionsNameAndTheKernelOrWhicheverIsKnown) {
    struct Case {
        const char* pretty;
        const char* type;
        const char* version;
        const char* text;
    };
    const Case cases[] = {
        {"Debian GNU/Linux 12 (bookworm)", "linux", "6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64"},
        {"", "linux", "6.1.0", "Linux 6.1.0"},
        {"Unknown operating system", "linux", "6.1.0", "Linux 6.1.0"},
        {"Fedora Linux 40", "", "", "Fedora Linux 40"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platformText(QString::fromUtf8(c.pretty), QString::fromUtf8(c.type), QString::fromUtf8(c.version)),
                  QString::fromUtf8(c.text));
    }
    // Without arguments the text describes the running machine, so only the kernel version, which
    // Qt can supply for comparison, is checked.
    EXPECT_TRUE(platformText().contains(QSysInfo::kernelVersion()));
}

}  // namespace
