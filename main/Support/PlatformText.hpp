#pragma once
#include <QString>

// The system this process runs on, as the application names it to its servers and in mails: the distribution's
// pretty name and the kernel, for example "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64". The JSON keys
// that carry it keep the names the servers know ("macos", "os").
QString platformText();
// The same text made from its parts (the pretty name may be empty or "Unknown").
QString platformText(const QString& prettyName, const QString& kernelType, const QString& kernelVersion);
