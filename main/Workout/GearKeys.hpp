#pragma once
#include <QObject>
#include <functional>

class QKeyEvent;

// The gear keys: minus (easier) and equals/plus (harder) on the main keyboard, Shift allowed. Installed as an
// application-wide event filter; a key is consumed only while gearing is active, no text field or web view
// has the focus, and neither Control, Alt nor Meta is held. Everything else passes through untouched, so a
// minus typed into a text field stays a minus and Ctrl+plus still reaches the menus.
class GearKeys : public QObject {
public:
    using Active = std::function<bool()>;
    using Shift = std::function<void(int delta)>;
    // Whether the user is typing where a key sent to `receiver` goes (the window it is sent to, or an item of it).
    using TypingHasFocus = std::function<bool(QObject* receiver)>;

    GearKeys(Active active, Shift shift, QObject* parent = nullptr);
    GearKeys(Active active, Shift shift, TypingHasFocus typing, QObject* parent = nullptr);

    // −1, +1, or 0 when the event is no gear key (another key, the keypad, or a Control/Alt/Meta chord).
    static int gearDelta(const QKeyEvent& event);
    // Whether the focused object takes typed text: a text field, a text area or a web view.
    static bool focusTakesTyping();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Active active_;
    Shift shift_;
    TypingHasFocus typing_;
};
