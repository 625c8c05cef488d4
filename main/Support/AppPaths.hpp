#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The application's folders, worked out afresh on every call from the user's environment (XDG base
// directories). Nothing here creates a folder: the writers create what they need.
namespace AppPaths {

// $XDG_CONFIG_HOME/pedalwick (~/.config/pedalwick): plans, webhook and account configuration, pending usage.
QString config();
// $XDG_STATE_HOME/pedalwick/logs (~/.local/state/pedalwick/logs): the session logs.
QString logs();
// $XDG_CACHE_HOME/pedalwick/feedback (~/.cache/pedalwick/feedback): the private folder (0700) where the log
// copy for a feedback mail is made.
QString feedback();
// Configuration folders of the application's earlier names, in the order they are looked for.
QStringList legacyConfigs();
// The user settings file. It lies beside the configuration folder, not inside it, so that writing a setting
// never makes the folder exist before a legacy folder could be moved into its place.
QString settingsFile();
// Where a save dialog starts (the log export, the feedback's fallback): the XDG desktop folder when it exists,
// else the documents folder when it exists, else the home folder.
QString saveFolder();
// The per-user runtime folder ($XDG_RUNTIME_DIR) where the single-instance lock and socket live.
QString runtime();

// When no configuration folder exists, moves the first legacy folder that exists into its place (nothing is
// merged). Logs what it did under "app"; never fails towards the caller.
void migrateLegacyConfig();

// Moves a folder; answers the error text on failure. The migration's seam for tests.
using MoveFolder = std::function<std::optional<QString>(const QString& from, const QString& to)>;
void migrateLegacyConfig(const MoveFolder& move);

}  // namespace AppPaths
