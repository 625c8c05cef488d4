/*
 * Checks the text that names a keyboard shortcut, written with signs or with words, and which of
 * the two styles the platform uses by default. Each table row goes through both styles.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include "Chrome/ShortcutHint.hpp"

namespace {

struct HintCase {
    const char* name;
    QKeySequence shortcut;
    QString signs;
    QString words;
};

TEST(ShortcutHint, ModifiersInControlOptionShiftCommandOrderThenTheKey) {
    // The order of the modifiers is fixed, whatever order they were given in: Ctrl+Shift+r comes
    // out as Shift+Ctrl+R, with the letter in upper case. Qt swaps two modifiers on macOS, which
    // is why ControlModifier has the Command sign and MetaModifier the Control sign.
    const HintCase cases[] = {
        {"no shortcut", QKeySequence(), "", ""},
        {"command S", QKeySequence(Qt::ControlModifier | Qt::Key_S), "⌘S", "Ctrl+S"},
        {"all four with k", QKeySequence(Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier | Qt::Key_K), "⌃⌥⇧⌘K",
         "Meta+Alt+Shift+Ctrl+K"},
        {"shift space", QKeySequence(Qt::ShiftModifier | Qt::Key_Space), "⇧SPACE", "Shift+SPACE"},
        {"escape alone", QKeySequence(Qt::Key_Escape), "ESC", "ESC"},
        {"option and a digit", QKeySequence(Qt::AltModifier | Qt::Key_1), "⌥1", "Alt+1"},
        {"keypad adds nothing", QKeySequence(Qt::KeypadModifier | Qt::ControlModifier | Qt::Key_Plus), "⌘+", "Ctrl++"},
        {"only the first combination", QKeySequence(Qt::ControlModifier | Qt::Key_X, QKeyCombination(Qt::Key_Y)), "⌘X", "Ctrl+X"},
        {"portable text", QKeySequence(QStringLiteral("Ctrl+Shift+r")), "⇧⌘R", "Shift+Ctrl+R"},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shortcutHint(c.shortcut, HintStyle::Signs), c.signs);
        EXPECT_EQ(shortcutHint(c.shortcut, HintStyle::Words), c.words);
    }
}

TEST(ShortcutHint, LinuxSpellsTheModifiersAsWords) {
#ifdef Q_OS_MACOS
    EXPECT_EQ(platformHintStyle(), HintStyle::Signs);
#else
    EXPECT_EQ(platformHintStyle(), HintStyle::Words);
    // Without a style argument the platform's own style applies.
    EXPECT_EQ(shortcutHint(QKeySequence(Qt::ControlModifier | Qt::Key_S)), QStringLiteral("Ctrl+S"));
#endif
}

}  // namespace
