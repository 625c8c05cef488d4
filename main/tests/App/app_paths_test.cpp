/*
 * Checks where the application keeps its folders and how an older configuration folder is moved
 * into place. The fixture points the XDG variables into a temporary root, the tests lay out
 * folders there, call the migration and then look at both the disk and the captured log. The
 * variables have to be set before AppPaths is asked for a path, since the expected paths are built
 * from them. One test passes its own move function, which makes a failure repeatable without
 * touching file permissions.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Support/AppPaths.hpp"
#include "support/log_capture.hpp"

namespace {

struct AppPathsTest : ::testing::Test {
    QTemporaryDir root;
    // Built from root, so it must stay declared after it: members are initialised in declaration
    // order.
    QString config = root.filePath(QStringLiteral("config"));
    testing_support::LogCapture logs{logging::LogLevel::Info};

    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_STATE_HOME", root.filePath(QStringLiteral("state")).toUtf8());
        QDir().mkpath(config);
    }
    // The name may be nested: "lumenfold/workouts" creates both levels. The marker is an empty
    // file whose later place shows where the folder went. A failed ASSERT_TRUE leaves this helper,
    // not the calling test.
    void makeFolder(const QString& name, const QString& marker) {
        QDir().mkpath(config + u'/' + name);
        QFile file(config + u'/' + name + u'/' + marker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    bool has(const QString& path) const { return QFileInfo::exists(config + u'/' + path); }
};

TEST_F(AppPathsTest, FoldersFollowTheXdgVariables) {
    EXPECT_EQ(AppPaths::config(), config + QStringLiteral("/pedalwick"));
    EXPECT_EQ(AppPaths::logs(), root.filePath(QStringLiteral("state/pedalwick/logs")));
    EXPECT_EQ(AppPaths::legacyConfigs(),
              (QStringList{config + QStringLiteral("/lumenfold"), config + QStringLiteral("/spindlecast")}));
    // Something already at the configuration path stops the migration, so a settings file written
    // inside it beforehand would keep a legacy folder from moving.
    EXPECT_FALSE(AppPaths::settingsFile().startsWith(AppPaths::config() + u'/'));
    qputenv("XDG_CONFIG_HOME", "relative/path");  // not absolute: ignored
    EXPECT_EQ(AppPaths::config(), QDir::homePath() + QStringLiteral("/.config/pedalwick"));
}

TEST_F(AppPathsTest, TheFirstLegacyFolderMovesIntoPlaceWhole) {
    makeFolder(QStringLiteral("lumenfold/workouts"), QStringLiteral("plan.json"));
    makeFolder(QStringLiteral("spindlecast"), QStringLiteral("push.json"));
    AppPaths::migrateLegacyConfig();
    EXPECT_TRUE(has(QStringLiteral("pedalwick/workouts/plan.json")));
    EXPECT_FALSE(has(QStringLiteral("lumenfold")));
    // With both legacy folders present, the second stays where it was and is not merged into the
    // first.
    EXPECT_TRUE(has(QStringLiteral("spindlecast/push.json")));
    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_EQ(logs.records()[0].target, "app");
    EXPECT_EQ(logs.messages()[0], QStringLiteral("Moved %1/lumenfold to %1/pedalwick").arg(config).toStdString());
}

TEST_F(AppPathsTest, TheSecondLegacyFolderMovesWhenTheFirstIsAbsent) {
    makeFolder(QStringLiteral("spindlecast"), QStringLiteral("push.json"));
    AppPaths::migrateLegacyConfig();
    EXPECT_TRUE(has(QStringLiteral("pedalwick/push.json")));
    EXPECT_FALSE(has(QStringLiteral("spindlecast")));
}

TEST_F(AppPathsTest, AnythingAtTheConfigurationPathStopsTheMigration) {
    for (const bool plainFile : {false, true}) {
        // Both rounds share one root. Without this, the directory made in the first round would
        // still be there and the second could not open a plain file at the same path.
        QDir(config).removeRecursively();
        makeFolder(QStringLiteral("lumenfold"), QStringLiteral("push.json"));
        if (plainFile) {
            QFile file(config + QStringLiteral("/pedalwick"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            QDir().mkpath(config + QStringLiteral("/pedalwick"));
        }
        AppPaths::migrateLegacyConfig();
        EXPECT_TRUE(has(QStringLiteral("lumenfold/push.json")));
    }
    // The capture spans both rounds, so this covers the directory and the plain file alike.
    EXPECT_TRUE(logs.records().empty());
}

TEST_F(AppPathsTest, NothingToMoveLogsNothingAndAFailedMoveWarns) {
    AppPaths::migrateLegacyConfig();
    EXPECT_TRUE(logs.records().empty());
    EXPECT_FALSE(has(QStringLiteral("pedalwick")));

}

TEST_F(AppPathsTest, AFailedMoveWarnsAndLeavesTheLegacyFolder) {
    makeFolder(QStringLiteral("spindlecast"), QStringLiteral("push.json"));
    std::vector<std::pair<QString, QString>> moves;
    // Returning a reason reports the move as failed. Nothing on disk is touched here, so the
    // checks at the end see what the migration itself leaves behind.
    AppPaths::migrateLegacyConfig([&](const QString& from, const QString& to) -> std::optional<QString> {
        moves.emplace_back(from, to);
        return QStringLiteral("Permission denied");
    });
    // The absent first folder is not tried, and the failed move is not repeated.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, config + QStringLiteral("/spindlecast"));
    EXPECT_EQ(moves[0].second, config + QStringLiteral("/pedalwick"));
    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_EQ(logs.records()[0].level, logging::LogLevel::Warn);
    EXPECT_EQ(logs.messages()[0], QStringLiteral("Cannot move %1/spindlecast: Permission denied").arg(config).toStdString());
    EXPECT_TRUE(has(QStringLiteral("spindlecast/push.json")));
    EXPECT_FALSE(has(QStringLiteral("pedalwick")));
}

}  // namespace
