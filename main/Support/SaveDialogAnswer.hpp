#pragma once
#include <QString>
#include <QUrl>
#include <optional>

// The local path a save dialog's answer names, or none for an address that is not a local file. The dialog
// answers a typed name as the folder's path and the name joined by "/", without a scheme; a name typed as a
// full path ("/tmp/x.log") then follows a doubled "/", and is taken as typed.
std::optional<QString> chosenSavePath(const QUrl& chosen);
