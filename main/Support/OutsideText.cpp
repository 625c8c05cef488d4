#include "Support/OutsideText.hpp"

#include "text/characters.hpp"

QString cleanOutsideText(QStringView text) {
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        const bool separator = code == 0x2028 || code == 0x2029;  // line and paragraph separators
        clean.append(text::is_control(code) || separator ? QChar(u' ') : c);
    }
    return clean;
}
