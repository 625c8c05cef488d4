/*
 * Makes foreign text fit for one line, and shortens it by visible characters rather than code
 * units.
 */
#include "Support/OutsideText.hpp"

#include <QTextBoundaryFinder>

#include "text/characters.hpp"

QString cleanOutsideText(QStringView text) {
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Unicode does not class these two as control characters, so they need their own test.
        const bool separator = code == 0x2028 || code == 0x2029;  // line and paragraph separators
        clean.append(text::is_control(code) || separator ? QChar(u' ') : c);
    }
    return clean;
}

QString shortOutsideText(QStringView text, int maxCharacters) {
    const QString clean = cleanOutsideText(text);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, clean);
    int counted = 0;
    while (characters.toNextBoundary() >= 0) {
        // The ellipsis is added only if text remains: with a limit of 3, "abcd" becomes "abc…" and
        // "abc" stays whole.
        if (++counted == maxCharacters) {
            const qsizetype end = characters.position();
            return end < clean.size() ? clean.left(end) + QChar(u'…') : clean;
        }
    }
    return clean;
}
