// Every toolbar key stays reachable: with every key shown (a pending push, removed panels, layout editing, two
// devices connected, signed in) the keys wrap onto further rows or columns only when the canvas is too small
// for one, in their order with the grip and turn key first; each key lies inside the window at the default
// size and at the minimum size, Quit answers a click, and each popover fits the window. Screenshots go to
// PEDALWICK_SHOT_DIR when it is set.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <set>
#include <sstream>

#include "Layout/LayoutStore.hpp"
#include "PlanLibrary/PlanLibrary.hpp"
#include "Popovers/ToolbarPopovers.hpp"
#include "Popovers/WorkoutPopover.hpp"
#include "support/barrier.hpp"
#include "support/fetch_trap.hpp"
#include "support/find_item.hpp"
#include "support/pixels.hpp"
#include "support/qml_window_fixture.hpp"
#include "window_harness.hpp"

namespace {

std::string text(const QRectF& r) {
    std::ostringstream out;
    out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
    return out.str();
}

struct ToolbarReachTest : QmlWindowTest {
    WindowHarness h{true, WindowHarness::Radio::simulated};
    LayoutStore& layout = h.view->layout();
    ToolbarPopovers* popovers = qobject_cast<ToolbarPopovers*>(h.view->popoversObject());

    void SetUp() override {
        ASSERT_TRUE(popovers);
        showModuleFile(QStringLiteral("Main.qml"),
                       {{"view", QVariant::fromValue(h.view.get())}, {"help", QVariant::fromValue(&h.help)}});
    }
    // Every key the toolbar can show at once.
    void showEveryKey() {
        h.ride({simcatalog::heartStrap(), simcatalog::trainer()}, 2);
        popovers->workout()->startRide();
        h.scheduler.advance(120);
        h.sensors->stopWorkout();
        h.scheduler.advance(1);
        ASSERT_TRUE(h.sensors->hasPendingPush());
        h.workout.pending = QStringLiteral("w-1");  // what the quit path asks about
        layout.setCustomizing(true);
        layout.remove(PanelID::cadence);
        layout.remove(PanelID::incline);
        h.account.signIn(QStringLiteral("a.rider.with.a.long.name@example.org"));
    }
    static bool shown(QQuickItem* i) {
        for (; i; i = i->parentItem()) {
            if (!i->isVisible() || i->opacity() == 0) return false;
        }
        return true;
    }
    // The open popover's scrolling frame.
    static QQuickItem* shownScroller(QQuickItem* root) {
        if (root->objectName() == QStringLiteral("popoverScroller") && shown(root)) return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = shownScroller(child)) return found;
        }
        return nullptr;
    }
    static QRectF sceneRect(QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }
    // The head (grip and turn key) and the shown keys, in the toolbar's order.
    std::vector<QQuickItem*> toolbarItems() {
        std::vector<QQuickItem*> items{item(QStringLiteral("toolbarHead"))};
        for (QQuickItem* key : item(QStringLiteral("toolbarControls"))->childItems()) {
            if (shown(key)) items.push_back(key);
        }
        return items;
    }
};

TEST_F(ToolbarReachTest, EveryKeyLiesInsideTheWindowAtTheDefaultAndTheMinimumSize) {
    showEveryKey();
    struct Case {
        QSize size;
        ToolbarState place;
        const char* shot;
    };
    const Case cases[] = {
        {{1280, 800}, {0, 0, false}, "toolbar-every-key-1280x800-row"},
        {{1280, 800}, {1, 1, true}, "toolbar-every-key-1280x800-column"},
        {{880, 640}, {0, 0, false}, "toolbar-every-key-880x640-row"},
        {{880, 640}, {1, 1, false}, "toolbar-every-key-880x640-row-bottom"},
        {{880, 640}, {0, 0, true}, "toolbar-every-key-880x640-column"},
        {{880, 640}, {1, 1, true}, "toolbar-every-key-880x640-column-right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        resizeTo(c.size);
        layout.setToolbar(c.place);
        ASSERT_TRUE(frameDrawn(*window));  // the keys laid out for the new place
        const std::vector<QQuickItem*> items = toolbarItems();
        std::string names;
        for (QQuickItem* key : items) names += key->objectName().toStdString() + ' ';
        ASSERT_EQ(items.size(), 14u) << names;  // the head, 12 keys (Workout, not Stop) and the divider
        const QRectF inside(0, 0, c.size.width(), c.size.height());
        for (QQuickItem* key : items) {
            EXPECT_TRUE(inside.contains(sceneRect(key))) << key->objectName().toStdString() << ' ' << text(sceneRect(key));
        }
        // In the order of the keys: along each row (column), one row (column) after the other.
        for (std::size_t i = 1; i < items.size(); ++i) {
            const QRectF before = sceneRect(items[i - 1]);
            const QRectF now = sceneRect(items[i]);
            const bool sameLine = c.place.vertical ? std::abs(now.left() - before.left()) < 0.5
                                                   : std::abs(now.center().y() - before.center().y()) < 0.5;
            if (sameLine) {
                EXPECT_GT(c.place.vertical ? now.top() : now.left(), c.place.vertical ? before.top() : before.left())
                    << items[i]->objectName().toStdString();
            } else {
                EXPECT_GT(c.place.vertical ? now.left() : now.top(), c.place.vertical ? before.left() : before.top())
                    << items[i]->objectName().toStdString();
            }
        }
        shoot(QString::fromLatin1(c.shot));
    }
}

TEST_F(ToolbarReachTest, OneRowWhenItFitsAndWrappedRowsOnlyWhenItDoesNot) {
    resizeTo({1280, 800});
    const auto rows = [&] {
        std::set<long> centres;
        for (QQuickItem* key : toolbarItems()) centres.insert(std::lround(sceneRect(key).center().y()));
        return centres.size();
    };
    EXPECT_EQ(rows(), 1u);  // the keys of a first start fit in one row
    showEveryKey();
    ASSERT_TRUE(frameDrawn(*window));
    const std::size_t wide = rows();
    resizeTo({880, 640});
    EXPECT_GT(rows(), wide);
    EXPECT_GT(rows(), 1u);
    resizeTo({1280, 800});
    EXPECT_EQ(rows(), wide);
}

TEST_F(ToolbarReachTest, QuitAnswersAClickAtTheMinimumSize) {
    showEveryKey();
    h.view->appeared();
    resizeTo({880, 640});
    click(item(QStringLiteral("quitKey")));
    // The finished workout is not pushed yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.view->quitConfirmation()->asking(); })) << "Quit asks first";
    shoot(QStringLiteral("toolbar-quit-asks-880x640"));
    h.view->quitConfirmation()->choose(1);  // quit without pushing
    EXPECT_EQ(h.ends, (std::vector<std::string>{"will terminate", "terminate"}));
}

TEST_F(ToolbarReachTest, EachPopoverFitsTheWindowAtTheMinimumSize) {
    showEveryKey();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));  // Escape goes to the active window
    for (const ToolbarState place : {ToolbarState{0, 0, false}, ToolbarState{1, 1, false}, ToolbarState{1, 1, true}}) {
        SCOPED_TRACE(testing::Message() << place.x << ' ' << place.y << ' ' << place.vertical);
        resizeTo({880, 640});
        layout.setToolbar(place);
        ASSERT_TRUE(frameDrawn(*window));  // the keys are clicked where they lie at this place
        for (const char* key : {"workoutKey", "devicesKey", "removedKey", "extrasKey"}) {
            SCOPED_TRACE(key);
            click(item(QString::fromLatin1(key)));
            QQuickItem* scroller = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                scroller = shownScroller(window->contentItem());
                return scroller && scroller->height() > 0;
            })) << "the popover opens";
            ASSERT_TRUE(frameDrawn(*window));  // placed beside its key
            EXPECT_TRUE(QRectF(0, 0, 880, 640).contains(sceneRect(scroller))) << text(sceneRect(scroller));
            if (place.vertical) shoot(QStringLiteral("toolbar-popover-880x640-column-") + QString::fromLatin1(key));
            QTest::keyClick(window.get(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(scroller); })) << "Escape closes it";
        }
    }
}

// A plan whose name is longer than the popover is wide: its key's title is cut with "…" and its tip holds the
// whole name without ".json"; the key and its ✎ and ✕ keys are drawn inside the popover, in the workout popover
// and, during a ride, in the stop popover, at the default and at the minimum size.
TEST_F(ToolbarReachTest, APlanWithALongNameIsCutAndItsKeysStayInsideThePopover) {
    QTemporaryDir config;
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", previousConfig); });
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString name = QStringLiteral("Sweet Spot Progression Week 3 - Tuesday intervals at 90% FTP");
    ASSERT_EQ(name.size(), 60);
    ASSERT_TRUE(QDir().mkpath(PlanLibrary::directory()));
    QFile plan(PlanLibrary::directory() + u'/' + name + QStringLiteral(".json"));
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.write(R"({"version": 1, "sport": "bike", "erg": true, "steps": [{"seconds": 60, "watts": 150}]})");
    plan.close();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));  // Escape goes to the active window
    const QColor popoverFill(0x08, 0x04, 0x1A);

    for (const bool riding : {false, true}) {
        if (riding) {
            h.ride({simcatalog::trainer()}, 2);
            popovers->workout()->startRide();
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown(findItem(window->contentItem(), QStringLiteral("stopKey"))); }));
        }
        for (const QSize size : {QSize(1280, 800), window->minimumSize()}) {
            const QString shot = QStringLiteral("plan-long-name-%1-%2x%3")
                                     .arg(riding ? QStringLiteral("stop") : QStringLiteral("workout"))
                                     .arg(size.width())
                                     .arg(size.height());
            SCOPED_TRACE(shot.toStdString());
            resizeTo(size);
            click(item(riding ? QStringLiteral("stopKey") : QStringLiteral("workoutKey")));
            QQuickItem* scroller = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                scroller = shownScroller(window->contentItem());
                return scroller && scroller->height() > 0;
            }, 2000));
            QQuickItem* planKey = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                planKey = findItemWhere(window->contentItem(), [&](const QQuickItem& i) {
                    return i.property("hint").isValid() && i.property("title").toString() == name &&
                           shown(const_cast<QQuickItem*>(&i));
                });
                return planKey != nullptr;
            }));
            ASSERT_TRUE(frameDrawn(*window));
            std::vector<QQuickItem*> rowKeys;
            for (QQuickItem* key : planKey->parentItem()->childItems()) {
                if (shown(key)) rowKeys.push_back(key);
            }
            ASSERT_EQ(rowKeys.size(), riding ? 1u : 3u) << "the plan's key, then ✎ and ✕ while no workout runs";
            const QImage picture = shoot(shot);
            const QRectF popover = sceneRect(scroller);
            for (QQuickItem* key : rowKeys) {
                const QRectF place = sceneRect(key);
                SCOPED_TRACE(key->property("title").toString().toStdString());
                EXPECT_TRUE(popover.contains(place)) << text(place) << " in " << text(popover);
                // The key's box and its title are drawn there, not cut off at the popover's edge.
                const QRect face = place.toAlignedRect().adjusted(3, 3, -3, -3);
                EXPECT_LT(pixelsOfColour(picture, face, popoverFill.rgb(), 2), face.width() * face.height() / 10);
                const QRect titlePlace = sceneRect(findItem(key, QStringLiteral("title"))).toAlignedRect();
                EXPECT_GT(drawnWidth(picture, titlePlace), titlePlace.width() / 2) << "its title";
            }
            QQuickItem* title = findItem(planKey, QStringLiteral("title"));
            ASSERT_TRUE(title);
            EXPECT_TRUE(title->property("truncated").toBool()) << "the name is cut with …";
            EXPECT_TRUE(sceneRect(planKey).contains(sceneRect(title)));

            // The tip holds the whole name, without its extension.
            QObject* tip = planKey->findChild<QObject*>(QStringLiteral("planFileTip"));
            ASSERT_TRUE(tip);
            const QPoint over = sceneRect(planKey).center().toPoint();
            int moves = 0;
            EXPECT_TRUE(QTest::qWaitFor([&] {
                // The pointer rests on the key, nudged by a point at each look: a window of another test on the
                // shared display, shown over this one, takes the hover away, and the tip waits for it anew.
                QTest::mouseMove(window.get(), over + QPoint(++moves % 2, 0));
                return tip->property("visible").toBool();
            }, 20'000));
            EXPECT_EQ(tip->property("text").toString(), name);
            shoot(shot + QStringLiteral("-tip"));
            QTest::mouseMove(window.get(), popover.topLeft().toPoint() + QPoint(4, 4));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !tip->property("visible").toBool(); }, 3000));

            QTest::keyClick(window.get(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(scroller); }, 2000));
        }
    }
}

}  // namespace
