#include "Support/OutsideText.hpp"

QString cleanOutsideText(QStringView text) {
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        const bool control = c.category() == QChar::Other_Control;  // C0, DEL and C1, NEL among them
        const bool separator = code == 0x2028 || code == 0x2029;     // line and paragraph separators
        clean.append(control || separator ? QChar(u' ') : c);
    }
    return clean;
}
