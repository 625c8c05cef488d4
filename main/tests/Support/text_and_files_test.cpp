#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Support/FileOps.hpp"
#include "Support/OutsideText.hpp"

namespace {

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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.json")});  // no leftovers

    EXPECT_TRUE(FileOps::writeAtomically(dir.filePath(QStringLiteral("missing/data.json")), "x").has_value());
    EXPECT_FALSE(FileOps::removeFile(path).has_value());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(FileOps::removeFile(path).has_value());  // already gone
}

}  // namespace
