// The workout creator's window on the test display, driven as a user drives it: typing into a step keeps the
// field's focus and caret while the profile follows, Ctrl+S saves into the library that the workout popover
// lists; at the default and the minimum size the header and footer fit the window without overlapping, and a
// row added by a key comes into view; at the minimum size the scroll bars show and reach every column and key;
// the rows stay where they are while the draft turns invalid; a question over the creator (its own, and the
// one "Save & start" asks) takes every key. With PEDALWICK_SHOT_DIR set, the pictures are saved there to look
// at.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <optional>

#include "Popovers/PlanSection.hpp"
#include "Popovers/popover_fakes.hpp"
#include "Support/Settings.hpp"
#include "Workout/StartConfirmation.hpp"
#include "WorkoutCreator/CreatorWindow.hpp"
#include "support/barrier.hpp"
#include "support/file_size_limit.hpp"
#include "support/find_item.hpp"
#include "support/mouse_drag.hpp"
#include "support/pixels.hpp"
#include "support/qml_window_fixture.hpp"
#include "support/typing.hpp"

namespace {

// Drives the QML creator window over a CreatorWindow that reads and writes plans in a temporary
// folder, and checks the model's state, the places and properties of named items, and pictures of
// the window. Tests show a window first, through open() or with a document of their own, because
// the helpers look items up in it. Clicks and keys arrive as window events, while names, drafts
// and files are often set through model() to reach a state directly. settle() then draws frames
// until the layout rests, before places or pictures are compared. The folder, controls and
// confirmation are declared ahead of the creator that uses them, so they are built before it and
// destroyed after it.
struct CreatorWindowTest : QmlWindowTest {
    // Shows the controller before the document that takes it loads, then waits for the window to
    // be active, because key events need an active window. A failed assertion ends only open()
    // itself, not the test that called it.
    void open(QSize size = {1280, 800}) {
        creator.show();
        showModuleFile(QStringLiteral("WorkoutCreatorWindow.qml"),
                       {{QStringLiteral("controller"), QVariant::fromValue(&creator)}});
        ASSERT_TRUE(window);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        resizeTo(size);
    }
    // Asks the creator at each call instead of keeping a reference, so it follows the creator
    // through a close and a new show. The result is dereferenced unchecked, so the creator must
    // hold a model by then.
    CreatorModel& model() { return *creator.model(); }
    QString text(const QString& name) { return item(name)->property("text").toString(); }

    // Maps to the scene, so items with different parents can be compared with each other.
    static QRectF sceneRect(QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }
    static bool shown(QQuickItem* i) {
        for (; i; i = i->parentItem()) {
            if (!i->isVisible()) return false;
        }
        return true;
    }
    // Frames are drawn until the named items stop moving: the positioners and the list lay out at a frame.
    void settle(const QStringList& names) {
        // An item that does not exist yet counts as an empty rectangle, so its later appearance
        // counts as movement.
        const auto places = [&] {
            QList<QRectF> rects;
            for (const QString& name : names) {
                QQuickItem* found = findItem(window->contentItem(), name);
                rects << (found ? sceneRect(found) : QRectF());
            }
            return rects;
        };
        QList<QRectF> before;
        // The first pass compares with an empty list, so at least one frame is drawn when names
        // are given. A layout that moves only in frame 1 takes two frames: the second leaves the
        // places unchanged and ends the loop. After ten frames it stops without failing.
        for (int frame = 0; frame < 10 && places() != before; ++frame) {
            before = places();
            // The spy exists before the frame is asked for, so the swap cannot slip past it;
            // update() requests a frame even when nothing has changed.
            QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
            window->update();
            ASSERT_TRUE(swapped.wait(2000));
        }
    }
    // The list's row `index`, once the list has made it.
    QQuickItem* stepRow(int index) {
        QQuickItem* list = item(QStringLiteral("stepList"));
        QQuickItem* row = nullptr;
        // The list returns null for a row it has not instantiated, such as one far outside the
        // view, so callers check or wait.
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
        return row;
    }
    // Whether `target` shows whole in the step list's height, under its column titles (the rows of a narrow
    // window scroll sideways as well).
    bool inRowsView(QQuickItem* target) {
        const QRectF rect = sceneRect(target);
        const QRectF area = rowsViewport();
        // Half a point of slack absorbs fractional positions. An item taller than the area cannot
        // pass.
        return rect.top() >= area.top() - 0.5 && rect.bottom() <= area.bottom() + 0.5;
    }
    QRectF rowsViewport() {
        QQuickItem* list = item(QStringLiteral("stepList"));
        const auto* titles = list->property("headerItem").value<QQuickItem*>();
        QRectF area = sceneRect(list);
        // The titles lie inside the list's own rectangle and cover rows scrolled beneath them, so
        // their height is taken off the top. Without a header the whole list counts.
        area.setTop(area.top() + (titles ? titles->height() : 0));
        return area;
    }

    QString writePlan(const QString& name, const QByteArray& json) {
        QFile plan(folder.filePath(name));
        // Opening for writing empties an existing file, so a plan can be put back to a known
        // state. The check is not fatal because a function that returns a value cannot use the
        // fatal kind; the file is closed when it goes out of scope.
        EXPECT_TRUE(plan.open(QIODevice::WriteOnly));
        plan.write(json);
        return plan.fileName();
    }
    // The share of `area` where the two pictures differ clearly (glyphs may differ by a shade between frames).
    static double changed(const QImage& a, const QImage& b, const QRect& area) {
        int changes = 0;
        int all = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // Points outside the first picture are left out of both counts. The second is read
                // at the same coordinates, so it needs to be at least as large.
                if (!a.rect().contains(x, y)) continue;
                const QColor p = a.pixelColor(x, y);
                const QColor q = b.pixelColor(x, y);
                ++all;
                // The largest difference of the three channels decides: green going from 100 to
                // 150 counts, as 50 is above 48, while 100 to 148 does not.
                if (std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue())}) > 48) {
                    ++changes;
                }
            }
        }
        // An area wholly outside the picture gives 1.0, so a check for "unchanged" fails instead
        // of passing on nothing.
        return all ? double(changes) / all : 1.0;
    }

    QTemporaryDir folder;
    FakeControls controls;
    StartConfirmation confirmation{controls, nullptr};
    CreatorWindow creator{controls, confirmation, [this] { return folder.path(); }};
};

TEST(CreatorWindowFrame, SitsSixPercentInFromTheAvailableArea) {
    // Six percent of 1440 is 86.4, and of 875 it is 52.5, which is added to the area's own top of
    // 25. The size is the remaining 88 percent: 1267.2 by 770.
    const QRectF frame = CreatorWindow::frameFor(QRectF(0, 25, 1440, 875));
    EXPECT_DOUBLE_EQ(frame.x(), 86.4);
    EXPECT_DOUBLE_EQ(frame.y(), 77.5);
    EXPECT_DOUBLE_EQ(frame.width(), 1267.2);
    EXPECT_DOUBLE_EQ(frame.height(), 770);
    // With no area known, the frame is the one a 1280 by 800 area at the origin would give.
    EXPECT_EQ(CreatorWindow::frameFor(std::nullopt), QRectF(76.8, 48, 1126.4, 704));
}

TEST_F(CreatorWindowTest, ShowingAgainKeepsTheOneCreatorAndLoadsARequestedFile) {
    open();
    CreatorModel* first = creator.model();
    model().setName(QStringLiteral("Edited"));
    // A plain show while the creator is open must neither replace the model nor drop the unsaved
    // name.
    creator.show();
    EXPECT_EQ(creator.model(), first);
    EXPECT_EQ(model().name(), QStringLiteral("Edited"));
    EXPECT_EQ(window->minimumSize(), QSize(820, 560));

    QFile plan(folder.filePath(QStringLiteral("Tempo.json")));
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.write(R"({"version": 1, "name": "Tempo", "sport": "bike", "steps": [{"seconds": 600, "watts": 200}]})");
    plan.close();
    // With a path, the file has been loaded by the time show returns, so the name is checked
    // without waiting.
    creator.show(plan.fileName());
    EXPECT_EQ(model().name(), QStringLiteral("Tempo"));
    EXPECT_EQ(text(QStringLiteral("footerMessage")), QStringLiteral("OPENED TEMPO.JSON"));

    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !creator.isOpen(); }));
    // Closing ends the old draft: the next show begins with the template's name, not with Tempo.
    creator.show();
    EXPECT_EQ(model().name(), QStringLiteral("New workout"));
}

TEST_F(CreatorWindowTest, TypingIntoAStepKeepsFocusAndCaretAndCtrlSSaves) {
    open();
    shoot(QStringLiteral("creator-bike-template"));
    EXPECT_EQ(text(QStringLiteral("summary")), QStringLiteral("35:00  ·  3 STEPS"));
    EXPECT_EQ(text(QStringLiteral("footerMessage")), QStringLiteral("✓ READY"));

    // Item names carry the step's number counted from 1, so this field belongs to entry 1 of the
    // draft.
    auto* watts = item(QStringLiteral("stepTarget2Input"));
    ASSERT_TRUE(watts);
    click(watts);
    QTest::keyClick(window.get(), Qt::Key_End);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watts->hasActiveFocus(); }));
    // A copy taken before typing, to compare with the profile afterwards.
    const PlanProfile before = model().profile();
    const QString start = watts->property("text").toString();
    ASSERT_EQ(start, QStringLiteral("200"));
    QTest::keyClick(window.get(), Qt::Key_Left);  // the caret inside the text, not at its end
    // The caret stands between the two zeros of 200, so Backspace leaves 20 with the caret after
    // the 2, and typing 4 gives 240 with the caret at 2, one short of the end.
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    QTest::keyClick(window.get(), '4');
    const QString typed = QStringLiteral("240");
    // The same item pointer shows that the row was updated and not rebuilt; a new field would have
    // lost focus and caret.
    EXPECT_EQ(item(QStringLiteral("stepTarget2Input")), watts) << "the row keeps its field";
    EXPECT_TRUE(watts->hasActiveFocus());
    EXPECT_EQ(watts->property("text").toString(), typed);
    EXPECT_EQ(watts->property("cursorPosition").toInt(), typed.size() - 1);
    EXPECT_EQ(QString::fromStdString(model().draft().entries[1].steps[0].watts), typed);
    EXPECT_NE(model().profile(), before) << "the profile follows the typing";

    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder.filePath(QStringLiteral("New workout.json"))); }));
    EXPECT_EQ(text(QStringLiteral("footerMessage")), QStringLiteral("SAVED TO NEW WORKOUT.JSON"));

    // The workout popover's plan list reads the same folder.
    QTemporaryDir settingsDir;
    // The settings live in a folder of their own, so their file stays out of the plan folder being
    // listed.
    Settings settings(settingsDir.filePath(QStringLiteral("settings.ini")));
    PlanSection section({controls, confirmation, settings, [this] { return folder.path(); }, {}});
    section.reload();
    EXPECT_EQ(section.files()->paths(), QStringList{folder.filePath(QStringLiteral("New workout.json"))});
}

// Ctrl+S with the disk full: the plan on disk stays as it was, the footer does not read as saved, and the window
// shows the alert naming the file and the reason.
TEST_F(CreatorWindowTest, ASaveOnAFullDiskShowsItsAlertAndKeepsThePlan) {
    const QByteArray tempo = R"({"version": 1, "name": "Tempo", "sport": "bike", "steps": [{"seconds": 600, "watts": 200}]})";
    QFile plan(folder.filePath(QStringLiteral("Tempo.json")));
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.write(tempo);
    plan.close();
    open();
    creator.show(plan.fileName());
    model().setName(QStringLiteral("Tempo"));
    {
        // Sixteen bytes are fewer than the plan's JSON needs, so the write fails with the system's
        // own error text. The limit ends with this block, before the pictures are written.
        const testing_support::FileSizeLimit full(16);
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    }
    const QString message = QStringLiteral("Cannot save Tempo.json: File too large");
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("creatorAlert"))->isVisible(); }));
    // The text item itself is needed, not just the alert's state, because its rectangle is where
    // the pixels are counted below.
    QQuickItem* shown = findItemWhere(item(QStringLiteral("creatorAlert")), [&](const QQuickItem& i) {
        return i.inherits("QQuickText") && i.property("text").toString() == message;
    });
    ASSERT_TRUE(shown);
    EXPECT_FALSE(text(QStringLiteral("footerMessage")).startsWith(QStringLiteral("SAVED")));
    ASSERT_TRUE(plan.open(QIODevice::ReadOnly));
    EXPECT_EQ(plan.readAll(), tempo);
    ASSERT_TRUE(frameDrawn(*window));
    const QImage shot = shoot(QStringLiteral("creator-save-failed"));
    const QRect where = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height())).toAlignedRect();
    const QColor accent = item(QStringLiteral("creatorAlert"))->property("accent").value<QColor>();
    // An item can hold the right text and still paint nothing, so the accent colour is counted
    // within its rectangle.
    EXPECT_GT(pixelsOfColour(shot, where, accent.rgb()), 100) << "the message is drawn";
}

TEST_F(CreatorWindowTest, ARunDraftWithARepeatBlockAndAnErrorFooter) {
    open();
    click(item(QStringLiteral("runKey")));
    click(item(QStringLiteral("addBlock")));
    EXPECT_EQ(text(QStringLiteral("summary")), QStringLiteral("45:00  ·  8 STEPS"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return findItem(window->contentItem(), QStringLiteral("stepLength4")); }));
    shoot(QStringLiteral("creator-run-repeat-block"));

    // The draft is copied, spoilt in one field and set back whole, which skips the typing. "fast"
    // cannot be read as a pace, so the footer has to point at step 1.
    DraftPlan broken = model().draft();
    broken.entries[0].steps[0].pace = "fast";
    model().setDraft(broken);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Only the beginning is compared, which leaves the wording after the step number free.
        return text(QStringLiteral("footerMessage")).startsWith(QStringLiteral("✕ STEP 1"));
    })) << text(QStringLiteral("footerMessage")).toStdString();
    EXPECT_FALSE(item(QStringLiteral("saveKey"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("summary"))->isVisible());
    shoot(QStringLiteral("creator-error-footer"));

    resizeTo({820, 560});
    shoot(QStringLiteral("creator-minimum-size"));
}

TEST_F(CreatorWindowTest, HeaderAndFooterFitTheWindowAtTheDefaultAndTheMinimumSize) {
    open();
    QFile plan(folder.filePath(QStringLiteral("Tempo.json")));
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.write(R"({"version": 1, "name": "Tempo", "sport": "bike", "steps": [{"seconds": 600, "watts": 200}]})");
    plan.close();

    const QStringList headerParts{"planName", "bikeKey", "runKey", "hideClockKey", "summary",
                                  "newKey",   "deleteKey", "openKey", "guideKey"};
    const QStringList footerParts{"footerMessage", "closeKey", "saveKey", "saveAndStartKey"};
    // One state of the window: its size, whether a saved plan is loaded, whether a step is spoilt,
    // and whether the header is expected on one line.
    struct Case {
        QSize size;
        bool fileOpen;
        bool broken;
        bool headerOnOneLine;
        const char* shot;
    };
    const Case cases[] = {
        {{1280, 800}, false, false, true, "creator-header-1280x800"},
        {{1280, 800}, true, false, true, "creator-header-with-delete-1280x800"},
        {{1280, 800}, true, true, true, "creator-broken-1280x800"},
        {{820, 560}, false, false, false, "creator-header-820x560"},
        {{820, 560}, true, true, false, "creator-broken-820x560"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        // Each case starts from the template, so a file or a spoilt step from the case before
        // cannot carry over. Loading comes before spoiling because a load replaces the draft.
        model().reset();
        if (c.fileOpen) model().load(plan.fileName());
        if (c.broken) {
            DraftPlan broken = model().draft();
            broken.entries[0].steps[0].watts = "lots";
            model().setDraft(broken);
        }
        resizeTo(c.size);
        // Resizing moves the parts only when a frame is laid out, so their places are read after
        // this.
        settle(headerParts + footerParts);
        shoot(QString::fromLatin1(c.shot));

        // Inside the editor column, which ends 20 points in from the window's right edge, and apart.
        const QRectF editor(260, 0, c.size.width() - 280, c.size.height());
        std::vector<QQuickItem*> parts;
        for (const QString& name : headerParts + footerParts) {
            QQuickItem* part = item(name);
            // Hidden parts are left out, since the place they last had says nothing about the
            // visible layout.
            if (part && shown(part)) parts.push_back(part);
        }
        // Nine header and four footer parts make 13. Without an open file the delete key is
        // missing, which leaves 12. A spoilt draft hides the summary and both save keys, and both
        // spoilt cases have a file open, so 10 remain.
        EXPECT_EQ(parts.size(), std::size_t(c.broken ? 10 : c.fileOpen ? 13 : 12));
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const QRectF rect = sceneRect(parts[i]);
            EXPECT_TRUE(editor.contains(rect)) << parts[i]->objectName().toStdString();
            // Starting at i + 1 compares each pair once. Rectangles that merely touch at an edge
            // do not intersect, so neighbours may adjoin.
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(rect.intersects(sceneRect(parts[j])))
                    << parts[i]->objectName().toStdString() << " over " << parts[j]->objectName().toStdString();
            }
        }

        // The header: one line while there is room for it, else the file keys under the name.
        const QRectF name = sceneRect(item(QStringLiteral("planName")));
        // The name field gives way as the header narrows, but only within these bounds.
        EXPECT_GE(name.width(), 160);
        EXPECT_LE(name.width(), 380);
        for (const char* key : {"newKey", "openKey", "guideKey"}) {
            const QRectF rect = sceneRect(item(QString::fromLatin1(key)));
            if (c.headerOnOneLine) {
                // Centres are compared, not tops, because the field and the keys may differ in
                // height.
                EXPECT_NEAR(rect.center().y(), name.center().y(), 1) << key;
            } else {
                EXPECT_GT(rect.top(), name.bottom()) << key;
            }
        }
        // The guide key ends the row in both arrangements, so it marks the right edge whether or
        // not the header wraps.
        EXPECT_NEAR(sceneRect(item(QStringLiteral("guideKey"))).right(), editor.right(), 1);

        // The footer's keys end at the right edge, Close first: alone while the draft is broken.
        const QRectF close = sceneRect(item(QStringLiteral("closeKey")));
        const QRectF last = sceneRect(item(c.broken ? QStringLiteral("closeKey") : QStringLiteral("saveAndStartKey")));
        EXPECT_NEAR(last.right(), editor.right(), 1);
        // The added 1 lets the check hold when Close is itself the last key and both edges are the
        // same.
        EXPECT_LT(close.right(), last.right() + 1);
    }
}

TEST_F(CreatorWindowTest, ALongFooterMessageTakesTwoLinesAtTheMinimumSize) {
    open({820, 560});
    // The saved message repeats the file's name, so a long name makes a message too long for two
    // lines here but short enough for one at 1280.
    model().setName(QStringLiteral("Threshold over-unders with a long warm-up and an easy cool-down"));
    // Empty means the callback has not run, which differs from a save that reported failure. The
    // check follows at once, so save() has to call back before it returns.
    std::optional<bool> saved;
    model().save([&](bool written) { saved = written; });
    ASSERT_EQ(saved, true);
    settle({QStringLiteral("footerMessage"), QStringLiteral("footerKeys")});
    shoot(QStringLiteral("creator-long-status-820x560"));

    QQuickItem* message = item(QStringLiteral("footerMessage"));
    EXPECT_EQ(message->property("lineCount").toInt(), 2);
    // Two lines and truncated together mean that the text stops at the limit and is shortened
    // instead of growing a third line.
    EXPECT_TRUE(message->property("truncated").toBool());
    const QRectF text = sceneRect(message);
    EXPECT_NEAR(text.height(), message->property("contentHeight").toReal(), 1) << "no line is cut off";
    EXPECT_TRUE(QRectF(0, 0, 820, 560).contains(text));
    // The message stays in its own corner: below the list and left of the first key.
    EXPECT_GE(text.top(), sceneRect(item(QStringLiteral("stepList"))).bottom());
    EXPECT_LT(text.right(), sceneRect(item(QStringLiteral("closeKey"))).left());

    resizeTo({1280, 800});
    settle({QStringLiteral("footerMessage"), QStringLiteral("footerKeys")});
    // The same item is laid out again after the resize, so the limit of two lines must not stick.
    EXPECT_EQ(message->property("lineCount").toInt(), 1);
    EXPECT_FALSE(message->property("truncated").toBool());
}

TEST_F(CreatorWindowTest, AddingRowsLeavesTheListWhereTheRiderScrolledIt) {
    open({820, 560});
    QQuickItem* list = item(QStringLiteral("stepList"));
    const auto scrollToTheAddKeys = [&] {
        // The add keys lie beneath the last row and scroll with it, so the end of the list brings
        // them into view to be clicked.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        ASSERT_TRUE(QTest::qWaitFor([&] { return inRowsView(item(QStringLiteral("addStep"))); }));
    };
    click(item(QStringLiteral("addBlock")));  // rows 0-2 the template, 3 the block's head, 4 and 5 its steps
    scrollToTheAddKeys();
    // The position is taken after scrolling, just before the click, so that it differs later only
    // if adding a row moved the list.
    const qreal before = list->property("contentY").toReal();
    click(item(QStringLiteral("addStep")));
    settle({QStringLiteral("stepList")});
    // Three template rows, the block's head, its two steps and the new step make seven.
    ASSERT_EQ(list->property("count").toInt(), 7);
    EXPECT_EQ(list->property("contentY").toReal(), before) << "the new row waits until the rider scrolls to it";
    // The new row pushes the add keys down, out of the unchanged view.
    EXPECT_FALSE(inRowsView(item(QStringLiteral("addStep"))));
    shoot(QStringLiteral("creator-added-rows-820x560"));

    scrollToTheAddKeys();
    // Index 6 is the new row. It is checked for null first, because the list makes rows only near
    // the view.
    ASSERT_TRUE(stepRow(6));
    EXPECT_TRUE(inRowsView(stepRow(6)));
}

TEST_F(CreatorWindowTest, AQuestionOverTheCreatorTakesEveryKey) {
    open();
    const QByteArray runMix =
        R"({"version": 1, "name": "Run mix", "sport": "run", "steps": [{"seconds": 600, "pace": "9:00"}]})";
    const QByteArray tempo =
        R"({"version": 1, "name": "Tempo", "sport": "bike", "steps": [{"seconds": 600, "watts": 200}]})";
    // A case raises a question or an alert with ask, presses answer, and then tells by the result
    // whether the key did its work. The alert cases return true, since closing is their only
    // effect and is checked for each case.
    struct Case {
        const char* name;
        std::function<void()> ask;
        Qt::Key answer;
        std::function<bool()> answered;  // what the answer did
    };
    const QString runMixFile = folder.filePath(QStringLiteral("Run mix.json"));
    const QString tempoFile = folder.filePath(QStringLiteral("Tempo.json"));
    const Case cases[] = {
        {"Escape keeps the plan", [&] { model().remove(runMixFile); }, Qt::Key_Escape,
         [&] { return QFile::exists(runMixFile); }},
        {"Return deletes it", [&] { model().remove(runMixFile); }, Qt::Key_Return,
         [&] { return !QFile::exists(runMixFile); }},
        {"Enter replaces", [&] {
             // A fresh draft under the name of an existing file makes the save ask first.
             // filePath() becomes that file only once the replacement has gone through.
             model().setName(QStringLiteral("Tempo"));
             model().saveDraft();
         }, Qt::Key_Enter, [&] { return model().filePath() == tempoFile; }},
        {"Escape dismisses the alert", [&] { model().load(writePlan(QStringLiteral("Broken.json"), "{")); },
         Qt::Key_Escape, [] { return true; }},
        {"Return dismisses the alert", [&] { model().load(writePlan(QStringLiteral("Broken.json"), "{")); },
         Qt::Key_Return, [] { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both plans are written anew for each case, because one case deletes a plan and another
        // replaces one.
        writePlan(QStringLiteral("Run mix.json"), runMix);
        writePlan(QStringLiteral("Tempo.json"), tempo);
        model().reset();
        QQuickItem* name = item(QStringLiteral("planNameInput"));
        click(name);
        // The field has focus before the question appears, so there is a known place for the
        // keyboard to return to.
        ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasActiveFocus(); }));
        c.ask();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !creator.alerts()->question().isEmpty() || !creator.alerts()->alertText().isEmpty();
        })) << "no question or alert";
        // Shown, it holds the keyboard.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->property("holdsKeys").toBool(); }));
        // Read after ask, because the replacing case renames the draft itself.
        const QString before = model().name();
        shoot(QStringLiteral("creator-question-") + QString::fromLatin1(c.name).replace(' ', '-'));

        // Typed keys and shortcuts stay with the question: the field behind keeps its text, nothing is saved.
        typeText(window.get(), QStringLiteral("abc"));
        QTest::keyClick(window.get(), Qt::Key_Backspace);
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        // Pending events are worked off first; otherwise a key that did reach the creator might
        // show its effect only after these checks.
        ASSERT_TRUE(postedEventsProcessed());
        EXPECT_EQ(model().name(), before);
        EXPECT_EQ(name->property("text").toString(), before);
        // This is the file that Ctrl+S on a fresh draft would create.
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("New workout.json"))));

        QTest::keyClick(window.get(), c.answer);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return creator.alerts()->question().isEmpty() && creator.alerts()->alertText().isEmpty();
        })) << "the question or the alert stays";
        ASSERT_TRUE(postedEventsProcessed());
        // Checked after the question has closed and the events have run, so an effect that arrives
        // a little later is still seen.
        EXPECT_TRUE(c.answered());
        // The keyboard is back in the field.
        EXPECT_TRUE(QTest::qWaitFor([&] { return name->hasActiveFocus(); }));
    }
}

TEST_F(CreatorWindowTest, SaveAndStartAsksOverTheCreatorAndTheQuestionTakesTheKeys) {
    open();
    controls.pending = QStringLiteral("w-1");  // a finished workout waits unpushed
    // One spy spans both rounds, so its final count of 1 means Return asked for the push and
    // Escape did not.
    QSignalSpy pushFirst(creator.startQuestion(), &PushFirstQuestion::pushRequested);
    QQuickItem* name = item(QStringLiteral("planNameInput"));
    for (const Qt::Key answer : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(answer == Qt::Key_Escape ? "Escape" : "Return");
        click(name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasActiveFocus(); }));
        click(item(QStringLiteral("saveAndStartKey")));
        // No wait here: the question has to be up by the time the click returns.
        ASSERT_TRUE(creator.startQuestion()->asking());
        settle({QStringLiteral("creatorStartQuestion")});
        const QImage picture = shoot(QStringLiteral("creator-save-and-start-question"));

        // The question's box is drawn in the creator's window, over the dimmed creator.
        QQuickItem* box = findItem(item(QStringLiteral("creatorStartQuestion")), QStringLiteral("alertBox"));
        ASSERT_TRUE(box);
        // Four points are trimmed from each side so that the box's edge does not enter the count.
        const QRect inner = sceneRect(box).toRect().adjusted(4, 4, -4, -4);
        ASSERT_TRUE(picture.rect().contains(inner));
        // More than half is enough, since the text and the keys cover part of the box in other
        // colours.
        EXPECT_GT(shareNear(picture, inner, QColor(0x1B, 0x0B, 0x3B)), 0.5) << "the question's box";

        typeText(window.get(), QStringLiteral("abc"));
        // The letters would have landed in the name field, which had focus before the question.
        EXPECT_EQ(model().name(), QStringLiteral("New workout"));
        QTest::keyClick(window.get(), answer);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !creator.startQuestion()->asking(); })) << "the question stays";
        ASSERT_TRUE(postedEventsProcessed());
        EXPECT_TRUE(controls.calls.isEmpty()) << "neither Cancel nor Push first starts a workout";
        EXPECT_TRUE(creator.isOpen());
    }
    EXPECT_EQ(pushFirst.count(), 1) << "Return chose the first key, Push first";
}

TEST_F(CreatorWindowTest, AtTheMinimumSizeTheScrollBarsShowAndReachEveryColumnAndKey) {
    open({820, 560});
    click(item(QStringLiteral("addBlock")));  // rows 1-3 the template, then the block's head and steps 4 and 5
    settle({QStringLiteral("stepList"), QStringLiteral("stepColumnsBar"), QStringLiteral("stepRowsBar")});
    const QImage picture = shoot(QStringLiteral("creator-scroll-bars-820x560"));

    QQuickItem* list = item(QStringLiteral("stepList"));
    const QRectF listRect = sceneRect(list);
    // The window's background colour. More than a fifth of each bar's area has to differ from it,
    // so a bar that exists but blends in does not pass.
    const QColor background(0x08, 0x04, 0x1A);
    for (const char* name : {"stepColumnsBar", "stepRowsBar"}) {
        SCOPED_TRACE(name);
        QQuickItem* bar = item(QString::fromLatin1(name));
        ASSERT_TRUE(bar && shown(bar));
        const QRectF rect = sceneRect(bar);
        EXPECT_TRUE(listRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect));
        // Its handle shows on the window's background without the pointer near it.
        EXPECT_LT(shareNear(picture, rect.toRect(), background, 10), 0.8);
    }

    // Dragging each bar's handle to its end brings the last columns and the last rows into view.
    const auto dragToEnd = [&](const char* name, bool horizontal) {
        QQuickItem* bar = item(QString::fromLatin1(name));
        const QRectF rect = sceneRect(bar);
        // Twelve points from the bar's start lies on the handle, because the list has not been
        // scrolled yet.
        const QPoint from = horizontal ? QPoint(int(rect.left() + 12), int(rect.center().y()))
                                       : QPoint(int(rect.center().x()), int(rect.top() + 12));
        // Past the bar's end, inside the window.
        const QPoint to = horizontal ? QPoint(std::min(int(rect.right()) + 40, window->width() - 2), from.y())
                                     : QPoint(from.x(), std::min(int(rect.bottom()) + 40, window->height() - 2));
        // Overshooting drives the handle to its limit, and the clamp keeps the release inside the
        // window: a bar ending at 800 in a window 820 wide would aim at 840 and be held to 818.
        mouseDrag(window.get(), from, to);
    };
    dragToEnd("stepColumnsBar", true);
    dragToEnd("stepRowsBar", false);
    settle({QStringLiteral("stepList")});
    shoot(QStringLiteral("creator-scrolled-to-the-end-820x560"));
    const QRectF titles = sceneRect(list->property("headerItem").value<QQuickItem*>());
    // The visible area is what the titles and both bars leave free, so an item lying under a bar
    // does not count as reached.
    QRectF view = listRect;
    view.setTop(titles.bottom());
    view.setRight(sceneRect(item(QStringLiteral("stepRowsBar"))).left());
    view.setBottom(sceneRect(item(QStringLiteral("stepColumnsBar"))).top());
    // These are the last columns of the last step, so if they show, the columns and rows before
    // them could be reached as well.
    for (const char* name : {"stepErg5", "stepKeys5"}) {
        EXPECT_TRUE(view.adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(item(QString::fromLatin1(name))))) << name;
    }
    // The add keys under the last row lie at the rows' left end, scrolled out of view sideways.
    const QRectF addKeys = sceneRect(item(QStringLiteral("addBlock")));
    EXPECT_GE(addKeys.top(), view.top() - 0.5);
    EXPECT_LE(addKeys.bottom(), view.bottom() + 0.5);
    // And they answer a click there.
    const bool erg = model().draft().entries[3].steps[1].erg;
    // Entries 0 to 2 are the template's steps 1 to 3, so step 5 is the second step of the block at
    // entry 3.
    click(item(QStringLiteral("stepErg5")));
    EXPECT_NE(model().draft().entries[3].steps[1].erg, erg);
}

TEST_F(CreatorWindowTest, AFreshWindowShowsNoEmptyBandUnderTheHeader) {
    // The creator as a new window shows it: laid out once, at the size it opens with, wide enough for a header
    // on one line and too narrow for it.
    for (const int width : {1500, 1126, 900}) {
        SCOPED_TRACE(width);
        creator.show();
        // A bare window around the view is created at its final width. The usual document followed
        // by a resize would lay the header out twice and hide a fault of the first layout.
        showDocument(R"(import QtQuick
import Pedalwick
Window {
    id: shown
    required property CreatorWindow controller
    required property int w
    width: w; height: 760; visible: true; color: Theme.voidColor
    WorkoutCreatorView { anchors.fill: parent; creator: shown.controller.model; alerts: shown.controller.alerts }
})",
                     {{QStringLiteral("controller"), QVariant::fromValue(&creator)}, {QStringLiteral("w"), width}});
        ASSERT_TRUE(window);
        settle({QStringLiteral("header"), QStringLiteral("stepList")});
        const QImage fresh = shoot(QStringLiteral("creator-fresh-window-%1").arg(width));
        // Rows of nothing but the background, in the editor column, from the profile's box up to the header.
        const int profileTop = int(sceneRect(item(QStringLiteral("profile"))).top());
        // Spans the editor column from the window's top down to the profile, without the 260
        // points at the left and the 20 at the right.
        const QRect editor(260, 0, width - 280, profileTop);
        int empty = 0;
        for (int y = profileTop - 1; y >= 0 && shareNear(fresh, QRect(editor.left(), y, editor.width(), 1),
                                                         QColor(0x08, 0x04, 0x1A), 2) == 1.0;
             --y) {
            // Counts strips one pixel high, going up from the profile, until one holds anything
            // but background. With the profile at 100 and the header's lowest pixel at 87, rows 99
            // to 88 give 12.
            ++empty;
        }
        EXPECT_LE(empty, 16) << "rows of background between the header and the profile";
        // The window goes first, as its view is bound to the creator's model and alerts; then the
        // creator is told, so that the next width starts with a new show.
        window.reset();
        creator.closed();
    }
}

TEST_F(CreatorWindowTest, TheRowsStayWhereTheyAreWhileTheDraftTurnsInvalid) {
    open();
    // The widths run from where the header needs two lines to where it fits on one. In between,
    // hiding the summary could free enough room to change the wrapping and shift everything below.
    for (const int width : {820, 900, 980, 1060, 1140, 1220, 1300}) {
        SCOPED_TRACE(width);
        // Removes the spoilt step left by the previous width, so the first picture shows a valid
        // draft.
        model().reset();
        resizeTo({width, 800});
        settle({QStringLiteral("header"), QStringLiteral("stepList"), QStringLiteral("summary")});
        const QImage valid = shoot(QStringLiteral("creator-valid-%1").arg(width));
        QQuickItem* list = item(QStringLiteral("stepList"));
        // The column titles and the row numbers, as drawn while the draft is valid.
        const QRect titles = sceneRect(list->property("headerItem").value<QQuickItem*>()).toRect();
        QRect numbers = sceneRect(list).toRect();
        // A strip this narrow at the left edge keeps to the row numbers, away from the field whose
        // text is about to change.
        numbers.setWidth(34);
        numbers.setHeight(std::min(numbers.height(), 120));

        DraftPlan broken = model().draft();
        broken.entries[1].steps[0].watts = "lots";
        model().setDraft(broken);
        settle({QStringLiteral("header"), QStringLiteral("stepList"), QStringLiteral("summary")});
        // Confirms that the window has taken up the invalid state; otherwise two pictures of the
        // same state would be compared and prove nothing.
        ASSERT_FALSE(item(QStringLiteral("summary"))->isVisible());
        const QImage invalid = shoot(QStringLiteral("creator-invalid-%1").arg(width));
        // Up to two percent allows for small differences in drawing between the two pictures,
        // while the places themselves must match.
        EXPECT_LT(changed(valid, invalid, titles), 0.02) << "the column titles moved";
        EXPECT_LT(changed(valid, invalid, numbers), 0.02) << "the rows moved";
    }
}

}  // namespace
