// A question asked while a popover is open: the push popover after a ride (signed in, with its equipment
// section) or the stop popover during one. Ctrl+Q asks over the dimmed popover, drawn whole, at the default and
// at the smallest window size; the first Escape cancels the question and leaves the popover open, the first
// Return or Enter picks "Push…" or "Stop & Push…". Every question and alert of the window lies above the layer
// where popovers open. Pictures go to PEDALWICK_SHOT_DIR.
#include "PushFlow/push_flow.hpp"

#include <QTest>

#include "Chrome/StackingOrder.hpp"
#include "support/barrier.hpp"
#include "support/find_item.hpp"
#include "support/pixels.hpp"
#include "support/qt_printers.hpp"

namespace {

const QJsonObject stravaUser{{"id", "u-1"}, {"strava", QJsonObject{{"connected", true}}}};
const QColor questionFill(0x1B, 0x0B, 0x3B);  // the question box's fill

// The mean brightness (0 to 255) of the pixels of `area` that lie outside `except`.
double brightnessOutside(const QImage& shot, const QRect& area, const QRect& except) {
    double sum = 0;
    int count = 0;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (except.contains(x, y)) continue;
            sum += qGray(shot.pixel(x, y));
            ++count;
        }
    }
    return count ? sum / count : 0.0;
}

// Whether the QML type of `item` is `type` or derives from it.
bool isA(const QQuickItem& item, const char* type) {
    for (const QMetaObject* meta = item.metaObject(); meta; meta = meta->superClass()) {
        if (QByteArray(meta->className()).startsWith(QByteArray(type) + "_QML")) return true;
    }
    return false;
}

class QuestionOverPopoverTest : public PushFlowTest {
protected:
    // The window at `size`, signed in, with the trainer connected; riding, or with a ride just finished.
    void launch(QSize size, bool riding) {
        window.reset();
        launchSensors();
        launchAccount(stravaUser);
        makeView();
        showMainWindow(size.width(), size.height());
        activate();
        if (riding) {
            sensors->startWorkout(recording::WorkoutMode::Biking);
            scheduler.advance(60);
        } else {
            ride(600);
            scheduler.runDue();
        }
    }
    // Makes the window the active one, for Ctrl+Q and the question's keys, again if a window shown beside it
    // took the keyboard.
    void activate() {
        for (int tries = 0; tries < 20 && !window->isActive(); ++tries) {
            window->requestActivate();
            (void)QTest::qWaitForWindowActive(window.get(), 250);
        }
        ASSERT_TRUE(window->isActive());
    }
    // Waits until the window has drawn what it holds now.
    void drawn() { ASSERT_TRUE(frameDrawn(*window)); }
};

TEST_F(QuestionOverPopoverTest, CtrlQShowsTheQuestionWholeOverTheOpenPopoverAndTheFirstKeyAnswersIt) {
    struct Case {
        const char* name;
        bool riding;  // the stop popover during a ride, else the push popover after it
        Qt::Key key;
        bool firstKey;  // "Stop & Push…" or "Push…"; else "Cancel"
    };
    const Case cases[] = {
        {"push-escape", false, Qt::Key_Escape, false}, {"push-return", false, Qt::Key_Return, true},
        {"push-enter", false, Qt::Key_Enter, true},    {"stop-escape", true, Qt::Key_Escape, false},
        {"stop-return", true, Qt::Key_Return, true},   {"stop-enter", true, Qt::Key_Enter, true},
    };
    for (const QSize size : {QSize(1280, 800), QSize(880, 640)}) {
        for (const Case& c : cases) {
            const QString name = QStringLiteral("question-over-%1-%2").arg(QString::fromLatin1(c.name)).arg(size.width());
            SCOPED_TRACE(name.toStdString());
            launch(size, c.riding);
            const char* popoverName = c.riding ? "stopPopover" : "pushPopover";
            if (c.riding) click(item(QStringLiteral("stopKey")));
            ASSERT_TRUE(spinUntil([&] { return placed(popoverName); }));
            if (!c.riding) {
                ASSERT_TRUE(showing("equipmentSection"));
            }
            const QRect popover = sceneRect(item(QString::fromLatin1(popoverName))).intersected(QRect(QPoint(), size));
            drawn();
            const QImage before = window->grabWindow();

            activate();
            QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
            QuitConfirmation* question = view->quitConfirmation();
            ASSERT_TRUE(question->asking());
            EXPECT_EQ(question->firstButton(), c.riding ? "Stop & Push…" : "Push…");
            QQuickItem* box = findItem(item(QStringLiteral("quitAlert")), QStringLiteral("alertBox"));
            ASSERT_TRUE(box);
            ASSERT_TRUE(spinUntil([&] { return box->isVisible(); }));
            drawn();
            const QImage asked = shoot(name);
            const QRect whole = sceneRect(box);
            EXPECT_TRUE(QRect(QPoint(), size).contains(whole)) << "the question fits the window";
            // Nothing lies over the box: its fill shows in each of its corners, where the popover reached before.
            const QRect inner = whole.adjusted(6, 6, -6, -6);
            const QSize corner(28, 12);
            for (const QRect place : {QRect(inner.topLeft(), corner), QRect(inner.topRight() - QPoint(corner.width(), 0), corner),
                                      QRect(inner.bottomLeft() - QPoint(0, corner.height()), corner),
                                      QRect(inner.bottomRight() - QPoint(corner.width(), corner.height()), corner)}) {
                EXPECT_GT(shareNear(asked, place, questionFill), 0.9) << "the question's corner at " << place.x() << "," << place.y();
            }
            // Its texts are drawn to their ends: no popover pixel on the box.
            for (const char* text : {"alertMessage", "alertInformative"}) {
                QQuickItem* shown = findItem(box, QString::fromLatin1(text));
                ASSERT_TRUE(shown);
                EXPECT_TRUE(whole.contains(sceneRect(shown))) << text;
            }
            EXPECT_LT(brightnessOutside(asked, popover, whole), 0.7 * brightnessOutside(before, popover, whole))
                << "the popover lies under the question's dimmed backdrop";

            activate();
            QTest::keyClick(window.get(), c.key);
            EXPECT_TRUE(spinUntil([&] { return !question->asking(); }, 2'000)) << "the first key answers the question";
            EXPECT_TRUE(ends.empty()) << "the application keeps running";
            scheduler.runDue();
            EXPECT_EQ(sensors->workoutRunning(), c.riding && !c.firstKey);
            if (c.firstKey) {
                EXPECT_TRUE(view->showPush());
                EXPECT_TRUE(spinUntil([&] { return placed("pushPopover"); })) << "the push popover is open";
            } else {
                EXPECT_TRUE(showing(popoverName)) << "the popover stays open under a cancelled question";
            }
            drawn();
            const QImage answered = shoot(name + QStringLiteral("-answered"));
            EXPECT_LT(shareNear(answered, inner, questionFill), 0.5) << "the question is gone from the screen";
        }
    }
}

// Each question and alert the window can show (quit, start, plan and account deletion, log export, TCX save,
// crash report, update, feedback) lies in the one layer above the popovers, the push popover that a restored
// or finished ride opens by itself among them.
TEST_F(QuestionOverPopoverTest, EveryQuestionOfTheWindowLiesAboveItsPopovers) {
    launch(QSize(1280, 800), false);
    ASSERT_TRUE(spinUntil([&] { return placed("pushPopover"); }));
    QQuickItem* popover = item(QStringLiteral("pushPopover"));
    QStringList questions;
    std::function<void(QQuickItem*)> visit = [&](QQuickItem* at) {
        if (isA(*at, "ChoiceAlert")) {
            questions << at->objectName();
            EXPECT_TRUE(drawnAbove(at, popover)) << at->objectName().toStdString();
        }
        for (QQuickItem* child : at->childItems()) visit(child);
    };
    visit(window->contentItem());
    questions.sort();
    EXPECT_EQ(questions, (QStringList{"crashAlert", "deleteAccountAlert", "deletePlanAlert", "exportAlert",
                                      "feedbackAlert", "planAlert", "quitAlert", "startAlert", "tcxAlert",
                                      "updateAlert"}));
}

}  // namespace
