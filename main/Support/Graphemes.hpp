#pragma once
#include <QString>

// The first `count` characters of `text` as the user sees them (grapheme clusters: a flag, an accented letter
// typed as two code points or an emoji with its modifiers count once), never cutting one in half.
QString leadingGraphemes(const QString& text, int count);
