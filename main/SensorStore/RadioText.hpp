#pragma once
// Text that comes from the radio (names, Device Information values) as status and log texts show it.
#include <QByteArray>
#include <QString>

// Control characters trimmed from both ends, then every remaining line break or control character a blank, so
// that no device can start a line of its own in the session log.
QString radioText(const QString& text);

// Bytes as UTF-8 (ill-formed sequences replaced by U+FFFD), then as radioText.
QString radioText(const QByteArray& bytes);
