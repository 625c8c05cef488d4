/*
 * Checks that typed values written to a settings file come back intact, fall back when unusable,
 * and announce their changes. Each key carries its name and fallback, and its type decides how the
 * stored text is read. The reopening tests write through one object and read through a second on
 * the same path, so the values have to come from the file.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QFile>
#include <QTemporaryDir>

#include "Support/Settings.hpp"

namespace {

// The fallbacks differ from the values the reopen test writes, so a lost value can't pass as a
// stored one.
const SettingKey<bool> flag{QStringLiteral("flag"), true};
const SettingKey<qint64> count{QStringLiteral("count"), 7};
const SettingKey<double> ratio{QStringLiteral("ratio"), 0.5};
const SettingKey<QString> name{QStringLiteral("name"), QStringLiteral("none")};
const SettingKey<QStringList> names{QStringLiteral("names"), {QStringLiteral("fallback")}};
const SettingKey<QByteArray> blob{QStringLiteral("blob"), QByteArray("fallback")};

struct SettingsTest : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.conf"));
};

TEST_F(SettingsTest, ValuesSurviveAReopenWithTheirTypes) {
    {
        Settings settings(path);
        settings.set(flag, false);
        settings.set(count, -42);
        settings.set(ratio, 0.125);
        settings.set(name, QStringLiteral("a, b = c"));
        // The explicit length of 9 keeps the final zero byte, at which a plain C string would end.
        settings.set(blob, QByteArray("{\"x\":1}\n\0", 9));
    }
    Settings reopened(path);
    EXPECT_FALSE(reopened.value(flag));
    EXPECT_EQ(reopened.value(count), -42);
    EXPECT_DOUBLE_EQ(reopened.value(ratio), 0.125);
    EXPECT_EQ(reopened.value(name), QStringLiteral("a, b = c"));
    EXPECT_EQ(reopened.value(blob), QByteArray("{\"x\":1}\n\0", 9));
}

TEST_F(SettingsTest, TextListsOfAnyLengthSurviveAReopen) {
    // An empty list must come back empty, not as the fallback, and a single entry must remain a
    // list.
    const std::vector<QStringList> lists = {{}, {QStringLiteral("erg")}, {QStringLiteral("cadence"), QStringLiteral("erg")}};
    for (const QStringList& list : lists) {
        {
            Settings settings(path);
            settings.set(names, list);
        }
        EXPECT_EQ(Settings(path).value(names), list);
    }
}

TEST_F(SettingsTest, AbsentOrWronglyTypedValuesReadAsTheFallback) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Every entry here has the wrong form for its key: 12abc must not read as 12, nor nan as a
    // number. "names" is left out to cover absence.
    file.write("[General]\nflag=yes\ncount=12abc\nratio=nan\nblob=plain text\nname=@ByteArray(bytes)\n");
    file.close();
    Settings settings(path);
    EXPECT_TRUE(settings.value(flag));
    EXPECT_EQ(settings.value(count), 7);
    EXPECT_DOUBLE_EQ(settings.value(ratio), 0.5);
    EXPECT_EQ(settings.value(blob), QByteArray("fallback"));
    EXPECT_EQ(settings.value(name), QStringLiteral("none"));
    EXPECT_EQ(settings.value(names), QStringList{QStringLiteral("fallback")});
    // Reading a fallback doesn't store it.
    EXPECT_FALSE(settings.contains(QStringLiteral("names")));
}

TEST_F(SettingsTest, WritesAnnounceTheirKeyToItsWatchers) {
    Settings settings(path);
    QObject context;
    int flagChanges = 0;
    settings.watch(flag.name, &context, [&] { ++flagChanges; });
    QStringList announced;
    QObject::connect(&settings, &Settings::changed, &context, [&](const QString& key) { announced << key; });
    // Writing a value equal to the fallback still counts as a change, and so does the removal
    // below, which makes two for the flag.
    settings.set(flag, true);
    settings.set(count, 1);
    settings.remove(flag.name);
    EXPECT_EQ(flagChanges, 2);
    EXPECT_EQ(announced, (QStringList{QStringLiteral("flag"), QStringLiteral("count"), QStringLiteral("flag")}));
}

}  // namespace
