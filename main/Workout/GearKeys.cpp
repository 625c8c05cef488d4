/*
 * Filters key presses before their receiver sees them and turns the gear keys into calls of the
 * shift callback. A press must pass three tests in turn: it maps to a gear step, gearing is
 * active, and nobody is typing.
 */
#include "Workout/GearKeys.hpp"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>

GearKeys::GearKeys(Active active, Shift shift, QObject* parent)
    : GearKeys(std::move(active), std::move(shift), [](QObject*) { return focusTakesTyping(); }, parent) {}

GearKeys::GearKeys(Active active, Shift shift, TypingHasFocus typing, QObject* parent)
    : QObject(parent), active_(std::move(active)), shift_(std::move(shift)), typing_(std::move(typing)) {}

int GearKeys::gearDelta(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Shift is left out of the mask because Shift with equals arrives as Plus and must still
    // count.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier)) return 0;
    switch (event.key()) {
    case Qt::Key_Minus:
    case Qt::Key_Underscore:  // Shift with minus
        return -1;
    case Qt::Key_Equal:
    case Qt::Key_Plus:  // Shift with equals
        return +1;
    default:
        return 0;
    }
}

bool GearKeys::focusTakesTyping() {
    QObject* focus = QGuiApplication::focusObject();
    if (focus == nullptr) return false;
    // Text fields, text areas and web views all take input-method text; buttons and panels do not.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    // sendEvent returns only after delivery, so the answer can be read at once; an object that
    // sets none yields an invalid value, which reads as false.
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

bool GearKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int delta = gearDelta(*static_cast<QKeyEvent*>(event));
    // The delta comes first, so other keys never run the callbacks.
    if (delta == 0 || !active_() || typing_(watched)) return QObject::eventFilter(watched, event);
    shift_(delta);
    return true;
}
