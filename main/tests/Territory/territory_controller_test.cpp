// The territory controller: keys by their place on the keyboard, the trainer's power and the Zwift Ride's
// steering and autopilot button turned into the game's input; the flashes; the board loaded from and saved to
// the account with the 20 s rule, the save when the panel goes, and the save after one still in flight.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <set>
#include <xcb/xcb.h>

#include "SensorStore/SensorSnapshot.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Settings.hpp"
#include "TerritoryPanel/TerritoryController.hpp"
#include "support/barrier.hpp"
#include "support/log_capture.hpp"
#include "support/qml_window_fixture.hpp"
#include "support/typing.hpp"
#include "territory/territory_game.hpp"
#include "territory_fakes.hpp"

namespace {

using Sync = TerritoryController::Sync;

// Without a value neither power field is touched, so the snapshot stays as constructed. The key
// cases use that as "no power reading", which is not the same as a reading of 0 W.
SensorSnapshot withPower(std::optional<double> watts) {
    SensorSnapshot snapshot;
    if (watts) {
        snapshot.hasPower = true;
        snapshot.powerWatts = *watts;
    }
    return snapshot;
}

// The change of heading from one step to the next, in (-π, π].
double turned(double from, double to) { return std::remainder(to - from, 2 * M_PI); }

// Member order matters: settings is opened inside dir, and the controller is built on settings and
// clock, so those three must be declared before it. The account is handed over only in start(),
// which lets each test set it up first or pass nullptr to play without one.
struct TerritoryControllerTest : QmlWindowTest {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    // Time moves only when a test advances this clock, so the 20 s rule and the fading of the
    // flash are measured exactly and without waiting.
    ManualClock clock;
    FakeTerritoryAccount account;
    std::unique_ptr<TerritoryController> controller = std::make_unique<TerritoryController>(settings, clock);
    testing_support::LogCapture logs{logging::LogLevel::Info};

    void SetUp() override {
        // One item takes focus without using the keys and the other is a real text field, so a
        // test can show the same key once as a game key and once as typing.
        show(R"(Item {
    objectName: "plain"
    anchors.fill: parent
    focus: true
    TextInput { objectName: "field"; width: 200; height: 30; y: 100; font.pixelSize: 20; color: "white" }
})", 400, 300);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        // The controller goes first, before the base fixture's teardown, so it never watches the
        // keys of a window already taken down.
        controller.reset();
        QmlWindowTest::TearDown();
    }
    // One tick of the panel's timer, a thirtieth of a second after the one before.
    const territory::TerritoryFrame& tick(const SensorSnapshot& snapshot = {}, int rideSteer = 0, int presses = 0) {
        // The clock has to move before the tick: the controller reads the time during the tick,
        // and a clock standing still would give the game a step of no length.
        clock.advance(TerritoryController::tickSeconds);
        controller->tick(snapshot, rideSteer, presses);
        // Before the board is ready there is no frame. The fallback is static because the method
        // returns a reference, which would dangle if it named a local.
        static const territory::TerritoryFrame none;
        return controller->frame() ? *controller->frame() : none;
    }
    // The capture holds the records of every target from Info up, so only those of "territory" are
    // picked out, and a record from elsewhere cannot upset the exact counts.
    std::vector<std::string> territoryErrors() const {
        std::vector<std::string> found;
        for (const auto& record : logs.records())
            if (record.target == "territory") found.push_back(record.message);
        return found;
    }
};

TEST_F(TerritoryControllerTest, KeysTrainerPowerAndRideSteeringMakeTheInput) {
    controller->start(nullptr);
    // It also makes the first frame exist, which the loop below reads for its heading before its
    // own first tick.
    tick();  // the first step only sets the game's clock
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        std::optional<double> trainer;
        int rideSteer;
        double power;
        int steer;
    };
    // W or up raises the power to at least 200 W: 120 becomes 200, 350 stays 350, and no reading
    // gives 200. S or down gives 0 and beats W. Steering adds the keys and the Ride and is held to
    // -1..1: A with the Ride to the right is -1 + 1 = 0, D with it is 1 + 1 = 2, held to 1.
    const Case cases[] = {
        {"nothing", {}, std::nullopt, 0, 0, 0},
        {"the trainer alone", {}, 180, 0, 180, 0},
        {"W over a strong trainer", {Qt::Key_W}, 350, 0, 350, 0},
        {"W without a power reading", {Qt::Key_W}, std::nullopt, 0, 200, 0},
        {"up over a weak trainer", {Qt::Key_Up}, 120, 0, 200, 0},
        {"S whatever the trainer says", {Qt::Key_S}, 300, 0, 0, 0},
        {"down", {Qt::Key_Down}, 300, 0, 0, 0},
        {"W and S: coasting wins", {Qt::Key_W, Qt::Key_S}, 250, 0, 0, 0},
        {"A", {Qt::Key_A}, 150, 0, 150, -1},
        {"left", {Qt::Key_Left}, 150, 0, 150, -1},
        {"D", {Qt::Key_D}, 150, 0, 150, 1},
        {"right", {Qt::Key_Right}, 150, 0, 150, 1},
        {"A and D cancel", {Qt::Key_A, Qt::Key_D}, 150, 0, 150, 0},
        {"A against the Ride steering right", {Qt::Key_A}, 150, 1, 150, 0},
        {"D with the Ride steering right", {Qt::Key_D}, 150, 1, 150, 1},
        {"the Ride steering left", {}, 150, -1, 150, -1},
    };
    // The keys stay down across the tick, because the input is put together there and not when the
    // key event comes. They are released afterwards, so that no case inherits a key from the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Qt::Key key : c.keys) QTest::keyPress(window.get(), key);
        // The heading is copied as a number before the tick, since the tick brings a new frame.
        const double before = controller->frame()->heading;
        const territory::TerritoryFrame& frame = tick(withPower(c.trainer), c.rideSteer);
        EXPECT_DOUBLE_EQ(frame.power_watts, c.power);
        // The difference is wrapped because a heading may jump at the end of its range: from 3.1
        // to -3.1 is -6.2 as a plain difference, but a turn of about +0.083.
        const double turn = turned(before, frame.heading);
        // This is the sign of the turn: 0.02 gives 1 - 0 = 1 for right, -0.02 gives 0 - 1 = -1 for
        // left. The small margin keeps rounding in the heading from counting as steering.
        EXPECT_EQ((turn > 1e-9) - (turn < -1e-9), c.steer) << turn;
        for (Qt::Key key : c.keys) QTest::keyRelease(window.get(), key);
        EXPECT_FALSE(controller->held(GameKey::w) || controller->held(GameKey::a) || controller->held(GameKey::s));
    }
}

TEST_F(TerritoryControllerTest, GameKeysAreTakenByPlaceAndOnlyWithoutChordsOrTyping) {
    controller->start(nullptr);
    QQuickItem* plain = item(QStringLiteral("plain"));
    // Focus is put on the item that is no text field, so the results that follow depend on
    // modifiers and key places alone.
    plain->forceActiveFocus();

    // Shift does not matter; Control, Alt and Meta chords pass on.
    QTest::keyPress(window.get(), Qt::Key_W, Qt::ShiftModifier);
    EXPECT_TRUE(controller->held(GameKey::w));
    QTest::keyRelease(window.get(), Qt::Key_W, Qt::ShiftModifier);
    EXPECT_FALSE(controller->held(GameKey::w));
    for (Qt::KeyboardModifier chord : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        QTest::keyPress(window.get(), Qt::Key_D, chord);
        EXPECT_FALSE(controller->held(GameKey::d)) << chord;
        QTest::keyRelease(window.get(), Qt::Key_D, chord);
    }

    // On an AZERTY keyboard the key at W's place names Z, and the one named W lies at Z's place (xkb keycodes).
    auto send = [&](QEvent::Type type, Qt::Key key, quint32 scanCode, const QString& text) {
        // This constructor takes the native scan code, so the name of a key and its place can be
        // set apart from each other; the native virtual key and modifiers stay 0.
        QKeyEvent event(type, key, Qt::NoModifier, scanCode, 0, 0, text);
        QCoreApplication::sendEvent(window.get(), &event);
        return event.isAccepted();
    };
    // Keycode 25 is W's place and 52 is Z's, so the event named Z must pedal and the one named W
    // must not. Going by the names would give the opposite on both.
    send(QEvent::KeyPress, Qt::Key_Z, 25, QStringLiteral("z"));
    EXPECT_TRUE(controller->held(GameKey::w)) << "the key at W's place pedals";
    // The release carries the same scan code as the press, since the place is what is held. If W's
    // place stayed down here, the next check would fail for the wrong reason.
    send(QEvent::KeyRelease, Qt::Key_Z, 25, QStringLiteral("z"));
    send(QEvent::KeyPress, Qt::Key_W, 52, QStringLiteral("w"));
    EXPECT_FALSE(controller->held(GameKey::w)) << "the key named W elsewhere does not";
    send(QEvent::KeyRelease, Qt::Key_W, 52, QStringLiteral("w"));

    // A held key's repeats do not let go of it.
    QTest::keyPress(window.get(), Qt::Key_A);
    // The last argument marks the event as an auto-repeat. A held key can arrive as pairs of
    // release and press, and taking such a release at its word would make the steering stutter.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(window.get(), &repeatRelease);
    EXPECT_TRUE(controller->held(GameKey::a));
    QTest::keyRelease(window.get(), Qt::Key_A);

    // While a text field has the keyboard the keys type.
    QQuickItem* field = item(QStringLiteral("field"));
    click(field);
    ASSERT_TRUE(field->hasActiveFocus());
    typeText(window.get(), QStringLiteral("wasd"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("wasd"));
    // The caret stands at 4 after the four letters, so one step to the left puts it at 3. That
    // shows the field got the arrow, not merely that the game ignored it.
    QTest::keyPress(window.get(), Qt::Key_Left);
    EXPECT_FALSE(controller->held(GameKey::left));
    QTest::keyRelease(window.get(), Qt::Key_Left);
    EXPECT_EQ(field->property("cursorPosition").toInt(), 3) << "the arrow moved the caret";
}

// A key reaches the window when it is not the active one too: without a window manager X gives the keys to the
// window under the pointer. While a sheet or a question over the window holds its keys no game key is taken,
// the window active or not (another program has the keyboard), and once the window holds them no longer the
// keys play again.
TEST_F(TerritoryControllerTest, NoGameKeyIsTakenWhileTheWindowHoldsItsKeysActiveOrNot) {
    // The interface is null on any other platform plugin, and the test needs the X connection
    // itself to take the keyboard away from the window.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) GTEST_SKIP() << "not on X11";
    controller->start(nullptr);
    item(QStringLiteral("plain"))->forceActiveFocus();
    window->setProperty("holdsKeys", true);  // as a sheet shown over the window does
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "the window active" : "another program has the keyboard");
        if (!active) {
            // Focus goes to the pointer root, so no window of this program is the focus window any
            // more. QTest still sends its key events straight to the window, which stands in for X
            // giving keys to the window under the pointer.
            xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                                XCB_CURRENT_TIME);
            // xcb buffers its requests. Without the flush the focus change could stay in the
            // buffer and the wait below would run out.
            xcb_flush(x11->connection());
            ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::focusWindow() == nullptr; }));
        }
        QTest::keyPress(window.get(), Qt::Key_W);
        EXPECT_FALSE(controller->held(GameKey::w));
        QTest::keyRelease(window.get(), Qt::Key_W);
    }
    // The window is still not the active one here, as the second pass left the focus elsewhere, so
    // the last check also shows that keys play without activation.
    window->setProperty("holdsKeys", false);
    QTest::keyPress(window.get(), Qt::Key_W);
    EXPECT_TRUE(controller->held(GameKey::w)) << "the keys play once the window holds them no longer";
    QTest::keyRelease(window.get(), Qt::Key_W);
}

TEST_F(TerritoryControllerTest, KeysAreLetGoWhenTheApplicationLosesTheForegroundAndAfterStop) {
    controller->start(nullptr);
    QTest::keyPress(window.get(), Qt::Key_W);
    QTest::keyPress(window.get(), Qt::Key_Right);
    ASSERT_TRUE(controller->held(GameKey::w));
    // No release is sent for the two held keys, so the controller has to let go of them by itself
    // when the application state changes. Otherwise the player would go on pedalling and turning
    // unattended.
    window->hide();
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }));
    EXPECT_FALSE(controller->held(GameKey::w));
    EXPECT_FALSE(controller->held(GameKey::right));

    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyPress(window.get(), Qt::Key_S);
    EXPECT_TRUE(controller->held(GameKey::s));
    // S is still down here, so stop() must clear the held keys as well as end the watching.
    controller->stop();
    EXPECT_FALSE(controller->held(GameKey::s));
    QTest::keyRelease(window.get(), Qt::Key_S);
    QTest::keyPress(window.get(), Qt::Key_S);
    EXPECT_FALSE(controller->held(GameKey::s)) << "no keys are watched after stop";
    QTest::keyRelease(window.get(), Qt::Key_S);
}

TEST_F(TerritoryControllerTest, TheRideButtonFlipsTheAutopilotFromTheSecondTickEvenBeforeTheBoardIsReady) {
    controller->start(&account);  // the load stays unanswered: not ready
    QSignalSpy changed(controller.get(), &TerritoryController::autopilotChanged);
    // The presses are a running total, and a flip comes from a change in it: 4 is the starting
    // point, 5 switches on, 5 again does nothing, 6 switches off. That makes two signals, and
    // presses made before the first tick cannot flip anything.
    tick({}, 0, 4);
    EXPECT_FALSE(controller->autopilot()) << "the first tick only records the count";
    tick({}, 0, 5);
    EXPECT_TRUE(controller->autopilot());
    EXPECT_TRUE(settings.value(SettingKey<bool>{TerritoryController::autopilotKey, false}));
    tick({}, 0, 5);
    EXPECT_TRUE(controller->autopilot());
    tick({}, 0, 6);
    EXPECT_FALSE(controller->autopilot());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(controller->hasFrame()) << "nothing is stepped before the board is ready";
    EXPECT_EQ(controller->highlight(), 0.0);
    EXPECT_EQ(controller->helpLine(), QStringLiteral("A/D OR ZWIFT RIDE STEER · W PEDAL · S COAST · RIDE Y AUTO"));

    // The choice goes through the settings, and the second controller reads it when constructed,
    // without a start().
    controller->setAutopilot(true);
    TerritoryController again(settings, clock);
    EXPECT_TRUE(again.autopilot()) << "the choice is kept";
    EXPECT_EQ(again.helpLine(), QStringLiteral("AUTOPILOT · A/D OR RIDE TAKES OVER · RIDE Y OFF"));
}

TEST_F(TerritoryControllerTest, ACaptureFlashesFromOneAndFadesWithinOneAndAHalfSeconds) {
    controller->start(nullptr);
    tick();
    EXPECT_EQ(controller->highlight(), 0.0) << "the first frame never flashes";
    // Ride a loop to the right until the player closes it and captures ground.
    std::uint32_t captures = controller->frame()->captures;
    // At 30 ticks a second the limit is 3600 ticks, or two minutes. The loop ends on the very tick
    // that captures, which is why the flash can be checked for exactly 1.0 afterwards.
    for (int i = 0; i < 30 * 120 && controller->frame()->captures == captures; ++i) tick(withPower(300), 1);
    ASSERT_NE(controller->frame()->captures, captures) << "no capture within two minutes of circling";
    EXPECT_EQ(controller->highlight(), 1.0);
    // The fade follows the clock: 22 ticks are 22/30 = 0.733 s, and 1 - 0.733/1.5 leaves about
    // 0.511. Another capture on the way would start the flash again and break this sum.
    for (int i = 0; i < 22; ++i) tick(withPower(300));
    EXPECT_NEAR(controller->highlight(), 1.0 - 22.0 / 30.0 / 1.5, 1e-9);
    // Altogether 52 ticks or 1.73 s have passed, for which the plain formula gives about -0.16, so
    // this checks that the highlight stops at 0.
    for (int i = 0; i < 30; ++i) tick(withPower(300));
    EXPECT_EQ(controller->highlight(), 0.0);
}

TEST_F(TerritoryControllerTest, SignedOutThePlayerRidesALocalBoardThatIsNeverSaved) {
    account.isSignedIn = false;
    EXPECT_EQ(controller->sync(), Sync::signedOut);
    controller->start(&account);
    EXPECT_TRUE(account.loads.empty());
    EXPECT_EQ(controller->syncLine(), QStringLiteral("SIGN IN TO KEEP YOUR GROUND"));
    // The ride lasts 45 s, more than twice the save interval, and turns right for 40 of every 90
    // ticks so that the board changes. A controller willing to save would have done so by now.
    for (int i = 0; i < 30 * 45; ++i) tick(withPower(250), i % 90 < 40 ? 1 : 0);
    EXPECT_TRUE(controller->hasFrame());
    controller->stop();
    EXPECT_EQ(account.saveCount, 0);
}

TEST_F(TerritoryControllerTest, AFailedLoadPlaysOnOfflineAndNeverSaves) {
    // A load can fail in two ways: the account answers with an error, or it answers with bytes
    // that are no board. The second differs from a real board already in its start, PWT0 where a
    // saved one begins with PWT1.
    const std::vector<std::pair<AccountResult<std::optional<QByteArray>>, std::string>> cases = {
        {Err{AccountError::message(QStringLiteral("PedalWick answered 500"))},
         "Couldn't load the board: PedalWick answered 500"},
        {std::optional<QByteArray>(QByteArray("PWT0 not a board")), "Couldn't load the board: Not a Territory board: "},
    };
    for (const auto& [answer, logged] : cases) {
        SCOPED_TRACE(logged);
        controller = std::make_unique<TerritoryController>(settings, clock);
        // The log is cleared after the old controller has been replaced, so whatever that one
        // logged is gone too and exactly one error is expected per case.
        logs.clear();
        controller->start(&account);
        EXPECT_EQ(controller->sync(), Sync::loading);
        EXPECT_EQ(controller->syncLine(), QStringLiteral("LOADING YOUR BOARD…"));
        account.answerLoad(answer);
        EXPECT_EQ(controller->sync(), Sync::offline);
        EXPECT_EQ(controller->syncLine(), QStringLiteral("OFFLINE · NOT SAVING"));
        ASSERT_EQ(territoryErrors().size(), 1u);
        // rfind with position 0 finds only a match at the very start, so this tests for a prefix.
        // The reason after the last colon of the second message may vary.
        EXPECT_EQ(territoryErrors()[0].rfind(logged, 0), 0u) << territoryErrors()[0];
        // 25 s of circling passes the 20 s interval with a changing board, and stop() below would
        // force a save. Neither may happen, as this board was begun without knowing what the
        // account holds.
        for (int i = 0; i < 30 * 25; ++i) tick(withPower(250), 1);
        EXPECT_TRUE(controller->hasFrame());
        controller->stop();
        EXPECT_EQ(account.saveCount, 0);
    }
}

TEST_F(TerritoryControllerTest, ASavedBoardIsRestored) {
    // Another game, ridden for a while, as the account keeps it.
    auto other = territory::TerritoryGame::create(TerritoryController::boardCells, TerritoryController::boardCells);
    territory::TerritoryFrame played;
    // One minute at 30 steps a second, on a time line of its own that starts at 1000 s. Steering
    // right for 60 of every 200 steps makes a winding ride.
    for (int i = 0; i < 30 * 60; ++i)
        played = other->step({1000.0 + i / 30.0, 300.0, std::int8_t(i % 200 < 60 ? 1 : 0), false, 50, 42});
    const std::vector<std::uint8_t> board = other->snapshot();
    controller->start(&account);
    account.answerLoad(std::optional<QByteArray>(QByteArray(reinterpret_cast<const char*>(board.data()), qsizetype(board.size()))));
    EXPECT_EQ(controller->sync(), Sync::saved);
    // The first tick after a load only sets the game's clock, so this frame shows the restored
    // state before any further riding.
    const territory::TerritoryFrame& frame = tick();
    EXPECT_EQ(frame.owned_cells, played.owned_cells);
    EXPECT_NEAR(frame.x, played.x, 0.5);
}

TEST_F(TerritoryControllerTest, ABoardIsSavedAtMostEveryTwentySecondsWhileItChanges) {
    controller->start(&account);
    account.answerLoad(std::optional<QByteArray>());  // the account holds no board yet
    EXPECT_EQ(controller->sync(), Sync::saved);
    EXPECT_EQ(controller->syncLine(), QStringLiteral("SAVED TO YOUR ACCOUNT"));
    tick(withPower(200));
    ASSERT_NE(controller->frame()->revision, 0u);
    ASSERT_EQ(account.saveCount, 1) << "the fresh board goes up on the first tick";
    EXPECT_EQ(controller->sync(), Sync::saving);
    EXPECT_EQ(controller->syncLine(), QStringLiteral("SAVING…"));
    EXPECT_EQ(account.saves.front().board.left(4), QByteArray("PWT1"));
    account.answerSave();
    EXPECT_EQ(controller->sync(), Sync::saved);

    // Riding a loop changes the board; the next save waits for 20 s after the first began.
    const double firstAt = clock.monotonicSeconds();
    while (account.saveCount == 1 && clock.monotonicSeconds() - firstAt < 60) tick(withPower(300), 1);
    // The loop above ends at the second save or after 60 s, and this tells which. The save starts
    // on the first tick at or past 20 s, hence the window of one tick; the 1e-9 allows for the
    // rounding in adding up thirtieths.
    ASSERT_EQ(account.saveCount, 2);
    EXPECT_GE(clock.monotonicSeconds() - firstAt, 20.0 - 1e-9);
    EXPECT_LT(clock.monotonicSeconds() - firstAt, 20.0 + TerritoryController::tickSeconds + 1e-9);

    // A failed save shows offline, is logged, and is tried again 20 s later while the board changes.
    account.answerSave(Err{AccountError::transport(QStringLiteral("Connection refused"))});
    EXPECT_EQ(controller->sync(), Sync::offline);
    EXPECT_EQ(territoryErrors(), std::vector<std::string>{"Couldn't save the board: Connection refused"});
    // The clock has not moved since the second save began, so the wait is the same whether counted
    // from its start or its failure: a failure brings no quicker retry.
    const double failedAt = clock.monotonicSeconds();
    while (account.saveCount == 2 && clock.monotonicSeconds() - failedAt < 60) tick(withPower(300), 1);
    EXPECT_EQ(account.saveCount, 3);
    EXPECT_GE(clock.monotonicSeconds() - failedAt, 19.9);
    account.answerSave();

    // An unchanged board is not saved again, however long it waits.
    controller->stop();  // the forced save when the panel goes, within 20 s of the last
    // The clock has not moved since the third save began, so the 20 s rule would still hold a save
    // back; this one comes from stop() alone.
    ASSERT_EQ(account.saveCount, 4);
    account.answerSave();
}

TEST_F(TerritoryControllerTest, StoppingBeforeTheFirstFrameSavesNothing) {
    controller->start(&account);
    // The board is ready from here on, but without a tick there is no frame, and the save that
    // stop() otherwise forces has nothing to send.
    account.answerLoad(std::optional<QByteArray>());
    controller->stop();
    EXPECT_EQ(account.saveCount, 0);
}

TEST_F(TerritoryControllerTest, StopWhileASaveIsInFlightSavesAgainOnlyWhenTheBoardChangedSince) {
    // Both passes share the account and the clock, so each must answer every save it causes. One
    // left in the queue would be taken for the first save of the next pass.
    for (const bool changedAfter : {false, true}) {
        SCOPED_TRACE(changedAfter ? "moves after the save began" : "no moves since");
        controller = std::make_unique<TerritoryController>(settings, clock);
        account.saveCount = 0;
        controller->start(&account);
        account.answerLoad(std::optional<QByteArray>());
        tick(withPower(200));
        ASSERT_EQ(account.saveCount, 1);
        const std::uint64_t inFlight = controller->frame()->revision;
        if (changedAfter) {
            while (controller->frame()->revision == inFlight) tick(withPower(300), 1);
        }
        // The board is copied now, because answering removes its entry from the account's queue.
        const QByteArray firstBoard = account.saves.front().board;
        controller->stop();
        EXPECT_EQ(account.saveCount, 1) << "saves never overlap";
        // The second save, if one is needed, starts inside this call: the end of the first save is
        // where the controller compares the board with what was sent.
        account.answerSave();
        ASSERT_EQ(account.saveCount, changedAfter ? 2 : 1);
        if (changedAfter) {
            EXPECT_NE(account.saves.front().board, firstBoard) << "the second save carries the later moves";
            account.answerSave();
            EXPECT_EQ(controller->sync(), Sync::saved);
        }
    }
}

TEST_F(TerritoryControllerTest, AClosedControllerStaysUntilItsLastSaveEndedThenGoes) {
    // It is a plain pointer because a closed controller deletes itself; an owning pointer would
    // delete it a second time. The QPointer turns null when that happens and is the only one of
    // the two that may be looked at afterwards.
    auto* closing = new TerritoryController(settings, clock);
    QPointer<TerritoryController> alive(closing);
    closing->start(&account);
    account.answerLoad(std::optional<QByteArray>());
    // The fixture's tick() drives its own controller, so this one is stepped by hand, again with
    // the clock moved first.
    clock.advance(TerritoryController::tickSeconds);
    closing->tick(withPower(200), 0, 0);
    ASSERT_EQ(account.saveCount, 1);
    const std::uint64_t inFlight = closing->frame()->revision;
    while (closing->frame()->revision == inFlight) {
        clock.advance(TerritoryController::tickSeconds);
        closing->tick(withPower(300), 1, 0);
    }
    closing->close();
    // Running the posted events here would carry out a deletion that was queued too early, so the
    // next check cannot pass merely because the event loop had not run.
    ASSERT_TRUE(postedEventsProcessed());
    ASSERT_TRUE(alive) << "the first save is still in flight";
    account.answerSave();
    ASSERT_EQ(account.saveCount, 2) << "the moves made since that save go up as well";
    ASSERT_TRUE(postedEventsProcessed());
    ASSERT_TRUE(alive);
    account.answerSave();
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }));
}

}  // namespace
