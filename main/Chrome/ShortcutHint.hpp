#pragma once
#include <QKeySequence>
#include <QString>

// How a keyboard shortcut is spelled after a key's title. Signs run together ("⌃⌥⇧⌘K") where the keyboard
// carries them (macOS); elsewhere the modifiers are the words printed on the keys, joined by "+"
// ("Meta+Alt+Shift+Ctrl+K"). Either way the modifiers come in the order control, option, shift, command.
enum class HintStyle { Signs, Words };

HintStyle platformHintStyle();

// The hint text of the first key combination of `shortcut`: its modifiers, then the key — "ESC" for
// Escape, "SPACE" for the space bar, otherwise the key's character upper-cased. Empty for an empty sequence.
// In Qt's terms the command key is Qt::ControlModifier and the control key Qt::MetaModifier (the pair
// Qt swaps on macOS), so a portable "Ctrl+S" reads "⌘S" on a Mac and "Ctrl+S" on Linux.
QString shortcutHint(const QKeySequence& shortcut, HintStyle style = platformHintStyle());
