#include "Support/Graphemes.hpp"

#include <QTextBoundaryFinder>

QString leadingGraphemes(const QString& text, int count) {
    if (count <= 0) return {};
    // Every cluster holds at least one UTF-16 unit: a text this short cannot hold more clusters.
    if (text.size() <= count) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() != -1) {
        if (++seen == count) return text.left(finder.position());
    }
    return text;
}
