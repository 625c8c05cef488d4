/*
 * Works out where the application keeps its files and moves a configuration folder left under an
 * earlier name into place. The XDG paths build on xdgFolder, which ignores a relative value in the
 * variable. Migration tests the target first, then looks for the legacy folders in order, so it
 * has to run before anything creates the new configuration folder; otherwise the old one stays
 * where it is.
 */
#include "Support/AppPaths.hpp"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "Support/AppLog.hpp"
#include "Support/FileOps.hpp"

namespace {

// An XDG base directory: the variable when it holds an absolute path, else the fallback under the home folder.
QString xdgFolder(const char* variable, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + fallbackUnderHome);
}

QString configHome() { return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")); }

bool existsAt(const QString& path) {
    std::error_code ignored;
    // Looks at the entry itself without following a link, so a dangling symbolic link counts as
    // present: as a target it stops the migration.
    return std::filesystem::exists(std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), ignored));
}

}  // namespace

namespace AppPaths {

QString config() { return configHome() + QStringLiteral("/pedalwick"); }

QString logs() { return xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("/pedalwick/logs"); }

QString feedback() { return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/pedalwick/feedback"); }

QStringList legacyConfigs() {
    return {configHome() + QStringLiteral("/lumenfold"), configHome() + QStringLiteral("/spindlecast")};
}

QString settingsFile() { return configHome() + QStringLiteral("/pedalwick.conf"); }

QString saveFolder() {
    return FileOps::firstExistingFolder({QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation});
}

QString runtime() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

void migrateLegacyConfig() {
    migrateLegacyConfig([](const QString& from, const QString& to) -> std::optional<QString> {
        std::error_code error;
        // Both paths lie in the same configuration home, so a rename moves the whole tree without
        // copying files.
        std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
        if (error) return QString::fromStdString(error.message());
        return std::nullopt;
    });
}

void migrateLegacyConfig(const MoveFolder& move) {
    const QString target = config();
    if (existsAt(target)) return;
    for (const QString& legacy : legacyConfigs()) {
        if (!existsAt(legacy)) continue;
        if (const auto error = move(legacy, target)) {
            appWarn("app", QStringLiteral("Cannot move %1: %2").arg(legacy, *error));
        } else {
            appInfo("app", QStringLiteral("Moved %1 to %2").arg(legacy, target));
        }
        // Ends at the first legacy folder found, moved or not: with both present, lumenfold is
        // tried and spindlecast stays untouched.
        return;
    }
}

}  // namespace AppPaths
