#pragma once
#include <QObject>
#include <QStringView>
#include <functional>
#include <optional>

class QKeyEvent;

// The keys that play the territory game, by their place on the keyboard: W or up pedals, S or down coasts,
// A or left steers left, D or right steers right. They are read by physical position (the key's scan code),
// so the game steers the same way on AZERTY, QWERTZ or Dvorak layouts; an event without a scan code (a
// synthesized one) is read by the key it names, as on a US layout.
enum class GameKey { w, up, s, down, a, left, d, right };

// The game key at the event's place; nothing for any other key or a Control, Alt or Meta chord (Shift and
// Caps Lock do not matter). `platform` is the window system's name: X11 and Wayland scan codes are xkb
// keycodes (the Linux input code + 8); elsewhere only the named key is read.
std::optional<GameKey> territoryGameKey(const QKeyEvent& event, QStringView platform);

// Watches the application's key events while installed: a game key pressed or released outside typing is
// handed on and consumed, so no view receives it; every other key, and every key while a text field or web
// view has the focus, passes through untouched.
class TerritoryKeys : public QObject {
public:
    using Changed = std::function<void(GameKey key, bool down)>;
    // Whether the user is typing where a key sent to `receiver` goes (the window it is sent to, or an item of it).
    using TypingHasFocus = std::function<bool(QObject* receiver)>;

    TerritoryKeys(Changed changed, TypingHasFocus typing, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Changed changed_;
    TypingHasFocus typing_;
};
