#pragma once
#include <QString>
#include <QStringList>

#include "Support/Settings.hpp"
#include "plan/workout_plan.hpp"

// The user's plan files: the "workouts" folder of the configuration folder. Lists plan JSON files (and Zwift
// workout files on request) and loads one into a plan. No state, no cache: every call reads the folder again.
// Main thread only; the reads are synchronous.
namespace PlanLibrary {

// The rider's FTP in watts, read for Zwift workout files; 0 or less means none is known.
extern const SettingKey<qint64> ftpKey;  // "ftpWatts"

// <configuration folder>/workouts; nothing here creates it.
QString directory();

// The plan files directly inside `folder` (hidden entries skipped): names ending ".json" in any letter case,
// and ".zwo" too when `zwo`; sorted by file name in code-point order. An unreadable folder lists as empty.
QStringList list(const QString& folder, bool zwo = false);
inline QStringList list(bool zwo = false) { return list(directory(), zwo); }

// True when the file's extension, in any letter case, is "zwo".
bool isZwo(const QString& path);

// The file name without its last extension: a plan's name when the file names none.
QString fallbackName(const QString& path);

// Reads the file as a plan: a Zwift workout file with the FTP stored in `settings`, anything else as plan JSON.
// Only a regular file (links followed) is opened; anything else, a read error or text that is not UTF-8 gives
// "Cannot read <file name>" and a warning naming the full path. The readers' own refusals pass unchanged.
plan::PlanResult load(const QString& path, const Settings& settings);
inline plan::PlanResult load(const QString& path) { return load(path, Settings::standard()); }

}  // namespace PlanLibrary
