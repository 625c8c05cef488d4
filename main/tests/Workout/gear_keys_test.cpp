// The gear keys: which key presses shift a gear and are kept from the views, and which pass through.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include "Workout/GearKeys.hpp"

namespace {

// One key press with the state of gearing and typing around it, and the outcome expected.
struct Press {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool active;
    bool typing;
    int shift;  // the shift asked for; 0: the key passes through
};

// Shift is allowed because plus and underscore are typed with it, while Control, Alt, Meta and the
// keypad let the key through. The last two rows use real gear keys, so only the inactive gearing
// or the typing can explain why they pass.
TEST(GearKeys, ConsumeOnlyPlainGearKeysWhileGearingIsActiveAndNothingTakesTyping) {
    const Press presses[] = {
        {"minus", Qt::Key_Minus, Qt::NoModifier, true, false, -1},
        {"equals", Qt::Key_Equal, Qt::NoModifier, true, false, +1},
        {"shift plus", Qt::Key_Plus, Qt::ShiftModifier, true, false, +1},
        {"shift minus", Qt::Key_Underscore, Qt::ShiftModifier, true, false, -1},
        {"control minus", Qt::Key_Minus, Qt::ControlModifier, true, false, 0},
        {"alt plus", Qt::Key_Plus, Qt::AltModifier | Qt::ShiftModifier, true, false, 0},
        {"meta equals", Qt::Key_Equal, Qt::MetaModifier, true, false, 0},
        {"keypad minus", Qt::Key_Minus, Qt::KeypadModifier, true, false, 0},
        {"another key", Qt::Key_A, Qt::NoModifier, true, false, 0},
        {"gearing inactive", Qt::Key_Minus, Qt::NoModifier, false, false, 0},
        {"typing into a field", Qt::Key_Plus, Qt::ShiftModifier, true, true, 0},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        QObject target;
        int shifted = 0;
        // The shifts are added up, so a press handled twice would show as 2 or -2 and fail. The
        // typing check must be asked about the object receiving the key, not some other one.
        GearKeys keys([&] { return p.active; }, [&](int delta) { shifted += delta; }, [&](QObject* receiver) {
            EXPECT_EQ(receiver, &target) << "asked about where the key goes";
            return p.typing;
        });
        target.installEventFilter(&keys);
        QKeyEvent press(QEvent::KeyPress, p.key, p.modifiers);
        // A plain QObject doesn't handle key presses, so sendEvent returns true only if the filter
        // kept the event. That makes the result a direct measure of consumption.
        const bool consumed = QCoreApplication::sendEvent(&target, &press);
        EXPECT_EQ(shifted, p.shift);
        EXPECT_EQ(consumed, p.shift != 0);
    }
}

// Gearing is active and nothing takes typing, so the event type is the only reason not to shift.
// Otherwise one tap of minus would shift twice, on press and on release.
TEST(GearKeys, KeyReleasesAreLeftAlone) {
    QObject target;
    int shifted = 0;
    GearKeys keys([] { return true; }, [&](int delta) { shifted += delta; }, [](QObject*) { return false; });
    target.installEventFilter(&keys);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Minus, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &release);
    EXPECT_EQ(shifted, 0);
}

}  // namespace
