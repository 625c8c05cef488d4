// The popovers' views and the FTP result sheet on the test display, clicked as a user clicks them, without a
// single QML warning. With PEDALWICK_SHOT_DIR set, each view is also saved there as a PNG to look at.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "Extras/ExtrasStore.hpp"
#include "Layout/LayoutStore.hpp"
#include "PlanLibrary/PlanLibrary.hpp"
#include "Popovers/ExtrasPopover.hpp"
#include "Popovers/PlanSection.hpp"
#include "Popovers/RemovedPopover.hpp"
#include "Popovers/StopPopover.hpp"
#include "Popovers/WorkoutPopover.hpp"
#include "Popovers/popover_fakes.hpp"
#include "Support/Settings.hpp"
#include "support/barrier.hpp"
#include "support/qml_window_fixture.hpp"
#include "Workout/FtpResultSheet.hpp"
#include "Workout/StartConfirmation.hpp"

namespace {

// One step of 60 seconds at 150 watts. The tests rely on its sport, which decides whether it fits
// the running workout.
const QByteArray ridePlan =
    R"({"version": 1, "sport": "bike", "erg": true, "steps": [{"seconds": 60, "watts": 150}]})";
// The run counterpart, which a ride has to refuse.
const QByteArray runPlan = R"({"version": 1, "sport": "run", "steps": [{"seconds": 60, "pace": "10:00"}]})";

// One fake session stands behind the confirmation, the plan section and both workout popovers, so
// a click in any of them shows up in controls.calls. The layout, extras and plan section share one
// settings file in the temporary folder. The members depend on those declared above them, so their
// order matters.
struct PopoverViewTest : QmlWindowTest {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.conf"))};
    LayoutStore layout{settings};
    FakeControls controls;
    ExtrasStore extras{settings};
    StartConfirmation confirmation{controls, nullptr};
    // The folder is passed as a function, so its path is worked out when asked for. The second
    // function answers nullopt for any argument.
    PlanSection section{{controls, confirmation, settings, [this] { return dir.filePath(QStringLiteral("workouts")); },
                         [](const QString&) -> std::optional<QString> { return std::nullopt; }}};
    WorkoutPopover workout{controls, confirmation, section};
    StopPopover stop{controls, section};
    RemovedPopover removed{layout};
    ExtrasPopover extrasPopover{extras};
    FtpResultSheet ftpSheet;

    void SetUp() override {
        // QFile does not create missing folders, so this one must exist before the plans are
        // written.
        QDir(dir.path()).mkdir(QStringLiteral("workouts"));
        writePlan(QStringLiteral("Over-unders.json"), ridePlan);
        writePlan(QStringLiteral("Sweet Spot.zwo"), "<workout_file/>");
        writePlan(QStringLiteral("Tempo run.json"), runPlan);
    }
    // A failed ASSERT leaves only this helper: the test is marked as failed, but its caller runs
    // on. The file is closed, and its bytes written out, when it goes out of scope.
    void writePlan(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(QStringLiteral("workouts/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The view (a type name, or a declaration whose object is named "view") on the popover's own background,
    // with `model` set on its property `property`, laid out.
    void showView(const QByteArray& view, const char* property, QObject* model, int width = 300, int height = 600) {
        // A brace tells a whole declaration from a bare type name. The bare WorkoutPopoverView
        // becomes WorkoutPopoverView { objectName: "view" }, so the lookup below works for both
        // forms.
        show(view.contains('{') ? view : view + " { objectName: \"view\" }", width, height);
        ASSERT_TRUE(window);
        item(QStringLiteral("view"))->setProperty(property, QVariant::fromValue(model));
        // Clicks are aimed at the keys' positions, which hold only once a frame has laid the view
        // out.
        ASSERT_TRUE(frameDrawn(*window));
    }

    // Searches depth first, an item before its children, and returns the first match or null. It
    // follows childItems(), the visual tree, which need not be the tree of QObject parents.
    template <typename Match>
    static QQuickItem* findItem(QQuickItem* root, Match match) {
        if (match(root)) return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = findItem(child, match)) return found;
        }
        return nullptr;
    }
    // Looks at the visible flags up to the root, not at the position: an item scrolled out of its
    // viewport still counts as shown.
    static bool shownOnScreen(QQuickItem* item) {
        for (QQuickItem* i = item; i; i = i->parentItem()) {
            if (!i->isVisible()) return false;
        }
        return true;
    }
    // The visible key whose title is `title`.
    QQuickItem* key(const QString& title) {
        // The hint property is what tells a key from other items, such as a label with the same
        // title.
        return findItem(window->contentItem(), [&](QQuickItem* i) {
            return i->property("hint").isValid() && i->property("title").toString() == title && shownOnScreen(i);
        });
    }
    QStringList visibleKeys() {
        QStringList titles;
        // A std::function so that the lambda can call itself. A hidden item ends the walk there,
        // so its children are left out too. Titles come in tree order, which the tests compare
        // exactly.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (!i->isVisible()) return;
            if (i->property("hint").isValid()) titles << i->property("title").toString();
            for (QQuickItem* child : i->childItems()) walk(child);
        };
        walk(window->contentItem());
        return titles;
    }
    void click(const QString& title) {
        QQuickItem* target = key(title);
        // Names the keys that are shown when the wanted one is missing, and returns before a null
        // item is clicked.
        ASSERT_TRUE(target) << title.toStdString() << " among " << visibleKeys().join(u'|').toStdString();
        // Takes the base class's overload for items, which this click would hide without the using
        // declaration below.
        click(target);
    }
    using QmlWindowTest::click;
    QString text(const char* objectName) {
        QQuickItem* found = item(QString::fromLatin1(objectName));
        // A missing or hidden item reads as empty text, so a comparison with the expected words
        // fails in both cases.
        return found && shownOnScreen(found) ? found->property("text").toString() : QString();
    }
};

TEST_F(PopoverViewTest, TheWorkoutPopoverListsAndStarts) {
    settings.set(PlanLibrary::ftpKey, qint64(250));
    workout.open();
    showView("WorkoutPopoverView", "model", &workout);
    shoot(QStringLiteral("workout-popover"));
    // Each plan's title is followed by its own small keys: ✎ and ✕ for the .json plans, ✕ alone
    // for the .zwo one.
    EXPECT_EQ(visibleKeys(), (QStringList{"Run", "Ride", "Mock swim", "FTP ramp test", "FTP 20-minute test",
                                          "Over-unders", "✎", "✕", "Sweet Spot", "✕", "Tempo run", "✎", "✕",
                                          "Open…", "Create…"}));
    click(QStringLiteral("Ride"));
    // The fake logs the mode as its number: Ride gives 1, while Run gives 0.
    EXPECT_EQ(controls.calls, QStringList{QStringLiteral("start 1")});
    EXPECT_FALSE(workout.shown());
}

// With 30 plan files the workout popover is taller than the window: it stays inside the window below its key
// and scrolls, so that the wheel brings "Open…" and "Create…" into reach.
TEST_F(PopoverViewTest, ATallWorkoutPopoverScrollsInsideTheWindowDownToCreate) {
    // SetUp has written three plans, so 4 to 30 adds 27 and makes 30. The numbers are padded to
    // two digits, as in "Plan 04", so that they sort by name in counting order.
    for (int i = 4; i <= 30; ++i) writePlan(QStringLiteral("Plan %1.json").arg(i, 2, 10, QLatin1Char('0')), ridePlan);
    show(R"(PopoverKey {
                objectName: "workoutKey"; x: 20; y: 40; title: "Workout ▾"; glyph: "▷"; tint: Theme.lime
                WorkoutPopoverView { objectName: "view" }
            })",
         1280, 800);
    item(QStringLiteral("workoutKey"))->setProperty("model", QVariant::fromValue(&workout));
    workout.open();  // the popover's content joins the window as it opens
    QQuickItem* scroller = item(QStringLiteral("popoverScroller"));
    ASSERT_TRUE(scroller);
    // The view can be looked up only now, after opening has put it into the window.
    item(QStringLiteral("view"))->setProperty("model", QVariant::fromValue(&workout));
    // The height is checked as well, because an item can be visible before it has any size, and
    // the frame measured below would then be empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownOnScreen(scroller) && scroller->height() > 0; }));
    ASSERT_TRUE(frameDrawn(*window));  // the plans' keys laid out, and the popover at the height they make
    // Measured once: the scroller stays in place while its content moves, so this rectangle serves
    // as the fixed viewport for inView.
    const QRectF frame = scroller->mapRectToScene(QRectF(0, 0, scroller->width(), scroller->height()));
    // Only the top edge is compared, so the size given here does not matter.
    const QRectF keyFrame = item(QStringLiteral("workoutKey"))->mapRectToScene(QRectF(0, 0, 10, 10));
    EXPECT_GT(frame.top(), keyFrame.top()) << "below its key";
    // The window is 800 high, so the popover must end at 792 or above, 8 short of the lower edge.
    EXPECT_LE(frame.bottom(), 800 - 8);
    // The content must be taller than the viewport, or there would be nothing to scroll.
    EXPECT_LT(scroller->height(), scroller->property("contentHeight").toReal());
    shoot(QStringLiteral("workout-popover-30-plans-top"));

    // Found although it lies below the viewport, since key() asks for visibility and not for
    // position.
    QQuickItem* create = key(QStringLiteral("Create…"));
    ASSERT_TRUE(create);
    // Maps the key anew at each call, because its scene position moves with the content. The whole
    // key must lie inside the frame.
    const auto inView = [&] {
        const QRectF at = create->mapRectToScene(QRectF(0, 0, create->width(), create->height()));
        return frame.contains(at);
    };
    // If the key were in view already, the loop below would not turn the wheel at all and the test
    // would prove nothing.
    EXPECT_FALSE(inView());
    const QPointF middle = frame.center();
    // The limit of 80 turns makes a popover that does not scroll end in a failure instead of a
    // hang.
    for (int turn = 0; turn < 80 && !inView(); ++turn) {
        // An angle delta of -120 is one notch of a common mouse wheel, turned so as to scroll
        // down. The pixel delta stays null, as such a wheel has none.
        QWheelEvent wheel(middle, window->mapToGlobal(middle), QPoint(0, 0), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.setTimestamp(1000 + 300 * turn);  // notches apart in time, as a hand turns the wheel
        QCoreApplication::sendEvent(window.get(), &wheel);
        (void)QTest::qWaitFor(inView, 50);
    }
    // Waits for the movement to end too, so that the click below is not aimed at a key still
    // sliding.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inView() && !scroller->property("moving").toBool(); }))
        << "the wheel does not bring Create… into view";
    shoot(QStringLiteral("workout-popover-30-plans-bottom"));
    EXPECT_TRUE(key(QStringLiteral("Open…")));
    QSignalSpy creating(&workout, &WorkoutPopover::createRequested);
    click(create);
    EXPECT_EQ(creating.count(), 1);
    EXPECT_FALSE(workout.shown());
}

// "Open…" brings up the file dialog on the plan folder; it shows every plan file there, whatever the letter
// case of its extension, and the file chosen starts.
TEST_F(PopoverViewTest, OpenShowsThePlanFilesOfTheFolderAndStartsTheOneChosen) {
    // The extension in capitals is the case under test; with the three plans from SetUp it makes
    // four.
    writePlan(QStringLiteral("Hills.JSON"), ridePlan);
    workout.open();
    showView("WorkoutPopoverView", "model", &workout, 900, 640);
    click(QStringLiteral("Open…"));
    QObject* dialog = nullptr;
    // Looked up by class name, because the dialog's type is not among the included headers.
    for (QObject* object : window->findChildren<QObject*>()) {
        if (QByteArrayView(object->metaObject()->className()) == "QQuickFileDialog") dialog = object;
    }
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->property("visible").toBool());
    // The dialog's own list of the folder's entries.
    QQuickItem* files = findItem(window->contentItem(), [](QQuickItem* i) {
        return i->objectName() == QStringLiteral("fileDialogListView");
    });
    ASSERT_TRUE(files);
    (void)QTest::qWaitFor([&] { return files->property("count").toInt() >= 4; });
    shoot(QStringLiteral("open-plan-dialog"));
    // The wait above drops its result, so a wrong count fails here, after the picture has been
    // taken.
    EXPECT_EQ(files->property("count").toInt(), 4);  // Hills.JSON, Over-unders.json, Sweet Spot.zwo, Tempo run.json

    // The list makes its rows as it lays out, at a frame.
    QQuickItem* hills = nullptr;
    // Each try sets hills through the captured reference, so on success it points to the row that
    // was found.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        hills = findItem(window->contentItem(), [](QQuickItem* i) {
            return i->property("fileName").toString() == QStringLiteral("Hills.JSON") && shownOnScreen(i);
        });
        return hills != nullptr;
    })) << "no row for Hills.JSON";
    // One more frame settles the row's place before its centre is turned into the point to click.
    ASSERT_TRUE(frameDrawn(*window));
    QTest::mouseDClick(window.get(), Qt::LeftButton, {},
                       hills->mapToScene(QPointF(hills->width() / 2, hills->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controls.calls.isEmpty(); })) << "nothing started";
    // The plan is named after its file without the extension, so Hills.JSON gives Hills.
    EXPECT_EQ(controls.calls, QStringList{QStringLiteral("plan Hills")});
}

TEST_F(PopoverViewTest, TheFtpFieldStoresWhatIsTyped) {
    workout.open();
    showView("WorkoutPopoverView", "model", &workout);
    QQuickItem* input = item(QStringLiteral("ftpInput"));
    ASSERT_TRUE(input);
    // With no FTP stored the field is empty rather than showing a zero.
    EXPECT_EQ(input->property("text").toString(), QString());
    // The click gives the field the focus, without which the typed keys would not reach it.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, input->mapToScene(QPointF(20, 5)).toPoint());
    for (char c : {'2', '5', 'x', '0'}) QTest::keyClick(window.get(), c);  // the letter is refused
    QTest::keyClick(window.get(), Qt::Key_Return);
    // With the x refused, the digits 2, 5 and 0 remain and Return leaves 250 in the settings.
    EXPECT_EQ(settings.value(PlanLibrary::ftpKey), 250);
    // The other direction: a new stored value must reach the field even after the user has typed
    // in it, without reopening the popover.
    settings.set(PlanLibrary::ftpKey, qint64(231));
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("231"));
}

TEST_F(PopoverViewTest, TheStopPopoverDuringARideWithAPlan) {
    // The fake takes its mode from the plan's sport, so the first built-in plan has to be a ride
    // for the run plan to be refused.
    controls.startWorkout(BuiltinPlansModel::plans()[0]);
    stop.open();
    showView("StopPopoverView", "model", &stop);
    // The refusal shows inside the popover, which stays open with all its keys, as the list below
    // confirms.
    click(QStringLiteral("Tempo run"));
    EXPECT_EQ(text("planError"), QStringLiteral("THAT PLAN IS FOR A RUN"));
    shoot(QStringLiteral("stop-popover"));
    // Plans are offered here without their ✎ and ✕ keys, and there is no "Create…".
    EXPECT_EQ(visibleKeys(), (QStringList{"Finish workout", "End plan · Free ride", "FTP ramp test",
                                          "FTP 20-minute test", "Over-unders", "Sweet Spot", "Tempo run", "Open…"}));
    click(QStringLiteral("End plan · Free ride"));
    EXPECT_EQ(controls.calls.last(), QStringLiteral("end plan"));
    stop.open();
    // The key may go only once the event loop has run, so its absence is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !key(QStringLiteral("End plan · Free ride")); }))
        << "the ended plan's key is still shown";
}

TEST_F(PopoverViewTest, TheStopPopoverDuringAMockSwimOnlyFinishes) {
    controls.startWorkout(recording::WorkoutMode::MockSwim);
    stop.open();
    showView("StopPopoverView", "model", &stop);
    shoot(QStringLiteral("stop-popover-swim"));
    // No plan fits a mock swim, so the plans and "Open…" are left out along with the key that ends
    // a plan.
    EXPECT_EQ(visibleKeys(), QStringList{QStringLiteral("Finish workout")});
    click(QStringLiteral("Finish workout"));
    EXPECT_EQ(controls.calls.last(), QStringLiteral("stop"));
}

TEST_F(PopoverViewTest, TheRemovedPopoverBringsPanelsBack) {
    for (PanelID id : {PanelID::power, PanelID::heartRate, PanelID::ftp}) layout.remove(id);
    removed.open();
    showView("RemovedPopoverView", "model", &removed, 260, 360);
    shoot(QStringLiteral("removed-popover"));
    EXPECT_EQ(visibleKeys(), (QStringList{"Power", "Heart rate", "FTP", "Bring all back"}));
    click(QStringLiteral("Heart rate"));
    EXPECT_EQ(layout.removed(), (std::set<PanelID>{PanelID::power, PanelID::ftp}));
    // Two panels are still removed here. With only one left, this key would not be there to click.
    click(QStringLiteral("Bring all back"));
    EXPECT_TRUE(layout.removed().empty());
    EXPECT_FALSE(removed.shown());
}

TEST_F(PopoverViewTest, TheExtrasPopoverSwitchesPanels) {
    // Switched on in the store before opening, so the title's "On" must come from the store and
    // not from a click here.
    extras.setVisible({ExtraPanelID::countdown});
    extrasPopover.open();
    showView("ExtrasPopoverView", "model", &extrasPopover, 260, 360);
    shoot(QStringLiteral("extras-popover"));
    EXPECT_EQ(visibleKeys(), (QStringList{"Whiteboard", "Countdown · On", "Web Page", "Stopwatch", "Landscape"}));
    click(QStringLiteral("Whiteboard"));
    // The key is looked up under its new title, so the click must have changed the text in place.
    EXPECT_TRUE(key(QStringLiteral("Whiteboard · On")));
    EXPECT_TRUE(extrasPopover.shown());
}

TEST_F(PopoverViewTest, TheFtpSheetAnnouncesTheResult) {
    // The figures agree with each other: 319.6 times 0.75 is 239.7, which rounds to 240, the
    // number the sheet shows.
    ftpSheet.setEstimate(recording::FtpEstimate{plan::FtpTest::Ramp, 240, 319.6, 60, 0.75});
    QSignalSpy stops(&ftpSheet, &FtpResultSheet::stopRequested);
    QSignalSpy keeps(&ftpSheet, &FtpResultSheet::keepRidingRequested);
    showView("FtpResultView", "sheet", &ftpSheet, 460, 340);
    shoot(QStringLiteral("ftp-result-sheet"));
    EXPECT_EQ(text("ftpWatts"), QStringLiteral("240"));
    // Both keys are clicked in turn on the same sheet, so the first click must leave the second
    // key in place.
    click(QStringLiteral("Keep riding"));
    click(QStringLiteral("Stop workout"));
    EXPECT_EQ(keeps.count(), 1);
    EXPECT_EQ(stops.count(), 1);
}

TEST_F(PopoverViewTest, StartingOverAFinishedWorkoutAsksFirst) {
    // A pending id stands for a finished workout, and it is what turns the click on a start key
    // into a question.
    controls.pending = QStringLiteral("w-0");
    workout.open();
    // The outer item takes the place of the view: its alias passes the model set by showView on to
    // the popover, and its confirmation feeds the alert laid over it.
    showView(R"(Item {
            objectName: "view"
            anchors.fill: parent
            property alias model: popover.model
            property StartConfirmation confirmation: null
            WorkoutPopoverView { id: popover }
            PushFirstAlert {
                anchors.fill: parent
                question: parent.confirmation
            }
        })",
         "model", &workout, 640, 560);
    // showView sets a single property, so the confirmation, null until now, is set separately.
    item(QStringLiteral("view"))->setProperty("confirmation", QVariant::fromValue(&confirmation));
    click(QStringLiteral("Run"));
    EXPECT_TRUE(confirmation.asking());
    ASSERT_TRUE(frameDrawn(*window));  // the question laid out, for the picture and the click on its key
    shoot(QStringLiteral("start-question"));
    // Works off queued events first, so that a start merely posted by the click would be seen in
    // the empty-calls check.
    ASSERT_TRUE(postedEventsProcessed());
    EXPECT_TRUE(controls.calls.isEmpty());
    // Matched by title and visibility alone; key() would also ask for a hint property.
    QQuickItem* startKey = findItem(window->contentItem(), [](QQuickItem* i) {
        return i->property("title").toString() == QStringLiteral("Start Without Pushing") && shownOnScreen(i);
    });
    ASSERT_TRUE(startKey);
    click(startKey);
    // The start held back by the question goes through with the mode first clicked, and just once.
    EXPECT_EQ(controls.calls, QStringList{QStringLiteral("start 0")});
}

}  // namespace
