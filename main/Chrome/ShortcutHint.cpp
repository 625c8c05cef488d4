/*
 * Builds the hint by collecting the held modifiers' texts in table order, adding the key's text
 * last and joining the parts as the style asks. The platform picks the default style at compile
 * time.
 */
#include "Chrome/ShortcutHint.hpp"

#include <QStringList>
#include <array>

HintStyle platformHintStyle() {
#ifdef Q_OS_MACOS
    return HintStyle::Signs;
#else
    return HintStyle::Words;
#endif
}

namespace {

struct ModifierText {
    Qt::KeyboardModifier modifier;
    const char16_t* sign;
    const char16_t* word;
};

// In display order: control, option, shift, command.
constexpr std::array<ModifierText, 4> modifierTexts{{
    {Qt::MetaModifier, u"⌃", u"Meta"},
    {Qt::AltModifier, u"⌥", u"Alt"},
    {Qt::ShiftModifier, u"⇧", u"Shift"},
    {Qt::ControlModifier, u"⌘", u"Ctrl"},
}};

QString keyText(Qt::Key key) {
    switch (key) {
        case Qt::Key_Escape: return QStringLiteral("ESC");
        case Qt::Key_Space: return QStringLiteral("SPACE");
        // Portable text does not vary with the user's language, unlike native text.
        default: return QKeySequence(key).toString(QKeySequence::PortableText).toUpper();
    }
}

}  // namespace

QString shortcutHint(const QKeySequence& shortcut, HintStyle style) {
    // The first combination is read next, so an empty sequence has to leave here.
    if (shortcut.isEmpty()) return {};
    const QKeyCombination combination = shortcut[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QStringList parts;
    // Walking the table, not the flags, fixes the order; a modifier missing from it, such as the
    // keypad one, is not shown.
    for (const ModifierText& text : modifierTexts) {
        if (modifiers.testFlag(text.modifier))
            parts << QString::fromUtf16(style == HintStyle::Signs ? text.sign : text.word);
    }
    parts << keyText(combination.key());
    return parts.join(style == HintStyle::Signs ? QString() : QStringLiteral("+"));
}
