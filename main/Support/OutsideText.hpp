#pragma once
#include <QString>
#include <QStringView>

// Text that comes from outside (a device's name or Device Information value, a server's message) is passed
// through here where it enters a log message: every line break and control character becomes a blank, so no
// device or server can start a line of its own in the session log.
QString cleanOutsideText(QStringView text);

// Outside text for a place of limited room, such as an alert's line: cleaned as above and, when it has more
// than `maxCharacters` characters (as a reader counts them), cut to that many and followed by "…".
QString shortOutsideText(QStringView text, int maxCharacters);
