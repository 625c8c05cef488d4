#pragma once

class QObject;
class QWindow;

// Whether the user is typing in `window`, so that the application's own key handlers (gear shifts, game
// steering) must leave the key to the focused view: true while a text field or text area has the focus, or
// while the focus lies anywhere inside a web page view or a view that holds every key while shown (a question
// over the window, whose `holdsKeys` property is true), or while the window itself holds its keys for such a
// view (its own `holdsKeys` property is true: the focus may then lie in a menu opened over the view); false with
// no window, no focus, or the focus on any other item.
bool typingHasFocus(const QWindow* window);

// The same test for a given focus object (the window's focus object; null for none).
bool focusIsTyping(const QObject* focus);

// The window that a key event sent to `receiver` goes to: `receiver` itself when it is a window, the window of an
// item, or else the focus window. A key can reach a window that is not the focus window (without a window
// manager, X gives the keys to the window under the pointer), so the key's own window is the one to ask.
QWindow* keyWindow(QObject* receiver);
