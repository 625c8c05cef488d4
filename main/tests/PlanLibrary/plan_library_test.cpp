// The plan library over temporary folders: which entries list and in what order, and how good, bad and odd
// files load (a FIFO must be refused at once, never opened for a blocking read).
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "PlanLibrary/PlanLibrary.hpp"
#include "support/log_capture.hpp"

namespace {

// Each test gets its own fixture with two fresh temporary folders. The settings file has a folder
// to itself, so the plan folder holds only what the test wrote and the listing checks can name
// every entry.
class PlanLibraryTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Returns the full path, so a call can be passed straight to load. The file is closed when the
    // local QFile goes out of scope, so the bytes are on disk before the caller uses the path.
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Reduces listed paths to file names in the order given. On the way it checks that each path
    // lies directly in the plan folder, which the bare names would no longer show.
    QStringList names(const QStringList& paths) const {
        QStringList out;
        for (const QString& p : paths) {
            EXPECT_EQ(QFileInfo(p).absolutePath(), QDir(dir_.path()).absolutePath());
            out << QFileInfo(p).fileName();
        }
        return out;
    }
    // Success is turned into the word "loaded", so a file that loads against expectation fails the
    // comparison with a readable value instead of reading an error that is not there.
    std::string loadError(const QString& file) {
        const auto result = PlanLibrary::load(file, settings_);
        return result.ok() ? std::string("loaded") : result.error().message();
    }

    QTemporaryDir dir_;
    QTemporaryDir settingsDir_;
    // Must stay below settingsDir_: members are built in the order declared, and this initializer
    // already asks that folder for a path.
    Settings settings_{settingsDir_.filePath(QStringLiteral("settings.ini"))};
};

// Has no name on purpose, so a loaded plan takes its name from the file it was written to.
const QByteArray bikePlan =
    R"({"version": 1, "sport": "bike", "erg": true, "steps": [{"seconds": 60, "watts": 150}]})";

// Power is a share of the rider's FTP, so this file gives a target in watts only together with an
// FTP: 0.9 of 250 is 225.
const QByteArray sweetSpotZwo = R"(<workout_file>
  <name>Sweet Spot</name>
  <sportType>bike</sportType>
  <workout><SteadyState Duration="480" Power="0.9"/></workout>
</workout_file>)";

TEST_F(PlanLibraryTest, ListsPlanFilesByNameAndZwiftFilesOnlyWhenAsked) {
    // Each name tests one rule: the suffix matches in either case, a leading dot hides a file,
    // "json" has no suffix at all, and in "d.json.bak" only the last suffix counts.
    for (const char* name : {"a.json", "B.JSON", "c.zwo", ".hidden.json", "notes.txt", "json", "d.json.bak"})
        write(QString::fromUtf8(name), "{}");
    // The listing goes by name alone, so even a folder called x.json appears in it. Loading is
    // what refuses such an entry, as a later test checks.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("x.json")));

    // Capitals come first because names compare by code point: B is 0x42 and a is 0x61.
    EXPECT_EQ(names(PlanLibrary::list(dir_.path())), (QStringList{"B.JSON", "a.json", "x.json"}));
    EXPECT_EQ(names(PlanLibrary::list(dir_.path(), true)), (QStringList{"B.JSON", "a.json", "c.zwo", "x.json"}));
}

TEST_F(PlanLibraryTest, SortsByCodePointsOfTheComposedName) {
    // A decomposed é sorts as the composed U+00E9 (after "f"); a name beyond the basic plane sorts after a
    // full-width letter although its first UTF-16 unit is smaller.
    write(QString::fromUtf16(u"e\u0301.json"), "{}");
    write(QStringLiteral("f.json"), "{}");
    write(QString::fromUtf16(u"\U0001F6B4.json"), "{}");
    write(QString::fromUtf16(u"\uFF21.json"), "{}");
    // Plain UTF-16 order would differ twice. The decomposed name starts with e (0x65) and would
    // come before f (0x66), and the emoji's first unit 0xD83D is below 0xFF21 although its code
    // point 0x1F6B4 is above it.
    const QStringList listed = names(PlanLibrary::list(dir_.path()));
    ASSERT_EQ(listed.size(), 4);
    EXPECT_EQ(listed[0], QStringLiteral("f.json"));
    // Compared in composed form, so the check holds whichever spelling of the é the listing hands
    // back.
    EXPECT_EQ(listed[1].normalized(QString::NormalizationForm_C), QString::fromUtf16(u"\u00E9.json"));
    EXPECT_EQ(listed[2], QString::fromUtf16(u"\uFF21.json"));
    EXPECT_EQ(listed[3], QString::fromUtf16(u"\U0001F6B4.json"));
}

TEST_F(PlanLibraryTest, AMissingOrUnreadableFolderListsAsEmptyWithoutALogLine) {
    testing_support::LogCapture capture;
    EXPECT_TRUE(PlanLibrary::list(path(QStringLiteral("workouts")), true).isEmpty());
    // A plain file given as the folder is the second case: the path exists but has no entries to
    // read.
    write(QStringLiteral("file"), "x");
    EXPECT_TRUE(PlanLibrary::list(path(QStringLiteral("file")), true).isEmpty());
    EXPECT_TRUE(capture.records().empty());
}

TEST_F(PlanLibraryTest, TheFolderIsWorkoutsInTheConfigurationFolder) {
    EXPECT_TRUE(PlanLibrary::directory().endsWith(QStringLiteral("/pedalwick/workouts")));
    EXPECT_EQ(PlanLibrary::ftpKey.name, QStringLiteral("ftpWatts"));
    // Only the suffix decides, in either case; "zwo" as the base name of a .json file does not
    // count.
    EXPECT_TRUE(PlanLibrary::isZwo(QStringLiteral("/w/Ride.ZWO")));
    EXPECT_FALSE(PlanLibrary::isZwo(QStringLiteral("/w/zwo.json")));
    // Only the last suffix is cut, so a dot inside the name survives.
    EXPECT_EQ(PlanLibrary::fallbackName(QStringLiteral("/w/Over.unders.json")), QStringLiteral("Over.unders"));
}

TEST_F(PlanLibraryTest, APlanWithoutANameIsNamedByItsFile) {
    const auto result = PlanLibrary::load(write(QStringLiteral("Intervals.json"), bikePlan), settings_);
    ASSERT_TRUE(result.ok()) << result.error().message();
    EXPECT_EQ(result.value()->name(), "Intervals");
    EXPECT_EQ(result.value()->sport(), plan::PlanSport::Bike);
}

TEST_F(PlanLibraryTest, TheReadersRefusalsPassUnchangedAndTheLibraryLogsNothingOfItsOwn) {
    testing_support::LogCapture capture;
    const QString file = write(QStringLiteral("shape.json"), R"({"version": 2, "steps": []})");
    // The expected message comes from the reader itself, given the same text and the name "shape"
    // that the library derives from shape.json. The test therefore holds if the reader's wording
    // changes.
    const auto direct = plan::WorkoutPlan::parse(R"({"version": 2, "steps": []})", "shape");
    ASSERT_FALSE(direct.ok());
    EXPECT_EQ(loadError(file), direct.error().message());
    // Only the reader's own line ("Rejected plan: ..."), nothing from the library.
    for (const auto& record : capture.records()) EXPECT_EQ(record.message.rfind("Rejected plan", 0), 0u);
}

TEST_F(PlanLibraryTest, ZwiftFilesReadTheStoredFtp) {
    struct Case {
        qint64 ftp;
        std::optional<double> watts;  // the first step's target; none = refused for want of an FTP
    };
    // 250 × 0.9 gives 225. An FTP of 1 would give 0.9 but comes out as 1 W. Zero and negative
    // values count as no FTP.
    const Case cases[] = {{250, 225.0}, {1, 1.0}, {0, std::nullopt}, {-40, std::nullopt}};
    const QString file = write(QStringLiteral("Ride.ZWO"), sweetSpotZwo);
    // The refusal to expect for 0 and -40: what the reader says when it is given no FTP at all.
    const auto refusal = plan::WorkoutPlan::from_zwo(sweetSpotZwo.toStdString(), "Ride", std::nullopt);
    ASSERT_FALSE(refusal.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ftp);
        // The file stays the same through the loop and only the setting changes, so each load has
        // to read the FTP afresh.
        settings_.set(PlanLibrary::ftpKey, c.ftp);
        const auto result = PlanLibrary::load(file, settings_);
        if (!c.watts) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().message(), refusal.error().message());
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error().message();
        // The name inside the file wins over the file's own name, Ride.
        EXPECT_EQ(result.value()->name(), "Sweet Spot");
        EXPECT_DOUBLE_EQ(result.value()->steps().at(0).start_value, *c.watts);
    }
}

// Unlike the zero above, the key has not been written here at all; a missing setting must not turn
// into some default FTP.
TEST_F(PlanLibraryTest, AbsentFtpSettingReadsAsNone) {
    const auto result = PlanLibrary::load(write(QStringLiteral("c.zwo"), sweetSpotZwo), settings_);
    EXPECT_FALSE(result.ok());
}

TEST_F(PlanLibraryTest, WhatCannotBeReadAsATextFileIsRefusedByName) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("x.json")));
    // The byte 0xE9 is é in Latin-1, but in UTF-8 it starts a longer sequence that the quote after
    // it cannot continue, so the text is invalid.
    write(QStringLiteral("latin1.json"), "{\"name\": \"Caf\xe9\"}");
    // Nobody writes to this pipe, so a blocking open for reading would hang the test instead of
    // failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.json"))).constData(), 0600), 0);
    // Reaches the same pipe through a link and with the Zwift suffix, so both the check on the
    // target and the other reader's path are covered.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("pipe.json")), path(QStringLiteral("to-pipe.zwo"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone.json")), path(QStringLiteral("dangling.json"))));
    write(QStringLiteral("locked.json"), bikePlan);
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("locked.json")), QFileDevice::WriteOwner));
    // Root can read a file whatever its mode, so this tries it out; the locked case is skipped
    // where the open succeeds.
    const bool canBypassPermissions = QFile(path(QStringLiteral("locked.json"))).open(QIODevice::ReadOnly);

    for (const char* name : {"x.json", "latin1.json", "pipe.json", "to-pipe.zwo", "dangling.json", "missing.json",
                             "locked.json"}) {
        const QString file = path(QString::fromUtf8(name));
        if (QStringLiteral("locked.json") == QLatin1String(name) && canBypassPermissions) continue;  // as root
        SCOPED_TRACE(name);
        // A new capture for each name, so that exactly one line can be demanded per refusal.
        testing_support::LogCapture capture;
        EXPECT_EQ(loadError(file), std::string("Cannot read ") + name);
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, logging::LogLevel::Warn);
        EXPECT_EQ(records[0].target, "plan");
        // The log gives the full path, while the message returned to the caller gives only the
        // file name.
        EXPECT_EQ(records[0].message, "Cannot read " + file.toStdString());
    }
}

TEST_F(PlanLibraryTest, ALinkToAPlanFileLoadsIt) {
    write(QStringLiteral("real.json"), bikePlan);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real.json")), path(QStringLiteral("Linked.json"))));
    const auto result = PlanLibrary::load(path(QStringLiteral("Linked.json")), settings_);
    ASSERT_TRUE(result.ok()) << result.error().message();
    // The plan is named after the link, not after real.json, which the link points to.
    EXPECT_EQ(result.value()->name(), "Linked");
}

TEST_F(PlanLibraryTest, TheWarningKeepsAFileNameOnOneLine) {
    testing_support::LogCapture capture;
    const QString file = path(QStringLiteral("two\nlines.json"));
    // The file does not exist, so the load fails. The returned message keeps the line break as it
    // is; only the log line must be free of it, or one record would spread over two lines.
    EXPECT_EQ(loadError(file), "Cannot read two\nlines.json");
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].message.find('\n'), std::string::npos);
}

}  // namespace
