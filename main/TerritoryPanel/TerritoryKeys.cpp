/*
 * Translates key events into game keys and hands them to the callback. The filter first finds the
 * game key, by scan code or by name, then asks whether the user is typing, and only then reports
 * and consumes the event.
 */
#include "TerritoryPanel/TerritoryKeys.hpp"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// xkb keycodes of the keys' places on a PC keyboard.
std::optional<GameKey> byScanCode(quint32 code) {
    // The letter W, for example, has Linux input code 17, so its place is 25 here.
    switch (code) {
    case 25: return GameKey::w;
    case 39: return GameKey::s;
    case 38: return GameKey::a;
    case 40: return GameKey::d;
    case 111: return GameKey::up;
    case 116: return GameKey::down;
    case 113: return GameKey::left;
    case 114: return GameKey::right;
    default: return std::nullopt;
    }
}

std::optional<GameKey> byKey(int key) {
    switch (key) {
    case Qt::Key_W: return GameKey::w;
    case Qt::Key_S: return GameKey::s;
    case Qt::Key_A: return GameKey::a;
    case Qt::Key_D: return GameKey::d;
    case Qt::Key_Up: return GameKey::up;
    case Qt::Key_Down: return GameKey::down;
    case Qt::Key_Left: return GameKey::left;
    case Qt::Key_Right: return GameKey::right;
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<GameKey> territoryGameKey(const QKeyEvent& event, QStringView platform) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
    const bool xkb = platform == u"xcb" || platform == u"wayland";
    // On AZERTY the key at W's place names Z, yet its code 25 still pedals. A nonzero code outside
    // the table gives nothing and does not fall back to the name, or one letter could play from
    // two places.
    if (xkb && event.nativeScanCode() != 0) return byScanCode(event.nativeScanCode());
    return byKey(event.key());
}

TerritoryKeys::TerritoryKeys(Changed changed, TypingHasFocus typing, QObject* parent)
    : QObject(parent), changed_(std::move(changed)), typing_(std::move(typing)) {}

bool TerritoryKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
    const auto& keyEvent = *static_cast<QKeyEvent*>(event);
    const auto key = territoryGameKey(keyEvent, QGuiApplication::platformName());
    if (!key || typing_(watched)) return QObject::eventFilter(watched, event);
    // A held key repeats as release-and-press pairs: only the last, real release lets go.
    if (!(type == QEvent::KeyRelease && keyEvent.isAutoRepeat())) changed_(*key, type == QEvent::KeyPress);
    // A repeat's release is consumed too, though it was not reported, so no view receives half of
    // a pair.
    return true;
}
