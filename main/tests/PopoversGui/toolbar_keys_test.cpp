// The toolbar's workout, stop, removed and extras keys on a movable toolbar: each opens its popover towards
// the middle of the canvas, and a key that leaves the toolbar takes its popover with it.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Chrome/ToolbarPlace.hpp"
#include "Extras/ExtrasStore.hpp"
#include "Layout/LayoutStore.hpp"
#include "Popovers/ToolbarPopovers.hpp"
#include "Popovers/popover_fakes.hpp"
#include "Support/Settings.hpp"
#include "Window/QmlModule.hpp"
#include "support/qml_warnings.hpp"

namespace {

struct ToolbarKeysTest : ::testing::Test {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.conf"))};
    LayoutStore layout{settings};
    ToolbarPlace place{layout};
    FakeControls controls;
    ExtrasStore extras{settings};
    ToolbarPopovers popovers{{controls, controls, nullptr, settings, layout, extras}};
    QQmlEngine engine;
    std::unique_ptr<QmlWarnings> warnings;
    std::unique_ptr<QQuickWindow> window;

    void SetUp() override {
        prepareQmlEngine(engine);
        warnings = std::make_unique<QmlWarnings>(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Pedalwick
            Window {
                id: win
                property ToolbarPopovers popovers: null
                property ToolbarPlace place: null
                width: 900; height: 640; visible: true; color: Theme.voidColor
                MovableToolbar {
                    anchors.fill: parent
                    anchors.margins: 8
                    place: win.place
                    PopoverKey {
                        objectName: "workoutKey"
                        visible: !(win.popovers?.workoutActive ?? false)
                        title: "Workout ▾"; glyph: "▷"; tint: Theme.lime
                        toolbar: win.place
                        model: win.popovers?.workout ?? null
                        WorkoutPopoverView { objectName: "workoutPopover"; model: win.popovers?.workout ?? null }
                    }
                    PopoverKey {
                        objectName: "stopKey"
                        visible: win.popovers?.workoutActive ?? false
                        title: "Stop ▾"; glyph: "■"; tint: Theme.hex(0xFF4B4B)
                        toolbar: win.place
                        model: win.popovers?.stop ?? null
                        StopPopoverView { objectName: "stopPopover"; model: win.popovers?.stop ?? null }
                    }
                    PopoverKey {
                        objectName: "removedKey"
                        visible: win.popovers?.removed.anyRemoved ?? false
                        title: "Removed ▾"; glyph: "⊟"; tint: Theme.magenta
                        toolbar: win.place
                        model: win.popovers?.removed ?? null
                        RemovedPopoverView { objectName: "removedPopover"; model: win.popovers?.removed ?? null }
                    }
                    PopoverKey {
                        objectName: "extrasKey"
                        title: "Extras ▾"; glyph: "✎"
                        tint: (win.popovers?.extras.anyShown ?? false) ? Theme.violet : "transparent"
                        toolbar: win.place
                        model: win.popovers?.extras ?? null
                        ExtrasPopoverView { objectName: "extrasPopover"; model: win.popovers?.extras ?? null }
                    }
                }
            })",
                          QUrl(QStringLiteral("qrc:/Pedalwick/test.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{"popovers", QVariant::fromValue(&popovers)}, {"place", QVariant::fromValue(&place)}})));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(30);
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(10);
        EXPECT_EQ(warnings->all(), QStringList());
    }

    QQuickItem* find(const QString& name, QQuickItem* root = nullptr) {
        if (!root) root = window->contentItem();
        if (root->objectName() == name) return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = find(name, child)) return found;
        }
        return nullptr;
    }
    // Popups live in the window's overlay layer, a child of the content item too.
    QQuickItem* item(const char* name) {
        QQuickItem* found = find(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    static bool onScreen(QQuickItem* i) {
        for (; i; i = i->parentItem()) {
            if (!i->isVisible() || i->opacity() == 0) return false;
        }
        return true;
    }
    QQuickItem* keyTitled(const QString& title, QQuickItem* root) {
        if (root->property("hint").isValid() && root->property("title").toString() == title && onScreen(root))
            return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = keyTitled(title, child)) return found;
        }
        return nullptr;
    }
    void clickItem(QQuickItem* target) {
        ASSERT_TRUE(target);
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        QTest::qWait(40);
    }
    void click(const QString& title) {
        QQuickItem* key = keyTitled(title, window->contentItem());
        ASSERT_TRUE(key) << title.toStdString();
        clickItem(key);
    }
    void shoot(const QString& name) {
        const QByteArray folder = qgetenv("PEDALWICK_SHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        EXPECT_TRUE(window->grabWindow().save(QString::fromLocal8Bit(folder) + u'/' + name + QStringLiteral(".png")));
    }
};

TEST_F(ToolbarKeysTest, TheWorkoutKeyGivesWayToTheStopKeyAndBack) {
    EXPECT_TRUE(onScreen(item("workoutKey")));
    EXPECT_FALSE(onScreen(item("stopKey")));
    EXPECT_FALSE(onScreen(item("removedKey")));

    clickItem(item("workoutKey"));
    EXPECT_TRUE(popovers.workout()->shown());
    EXPECT_TRUE(onScreen(item("workoutPopover")));
    shoot(QStringLiteral("toolbar-workout-popover"));

    click(QStringLiteral("Ride"));
    EXPECT_EQ(controls.calls, QStringList{QStringLiteral("start 1")});
    EXPECT_FALSE(popovers.workout()->shown());
    EXPECT_FALSE(onScreen(item("workoutKey")));
    EXPECT_TRUE(onScreen(item("stopKey")));

    clickItem(item("stopKey"));
    EXPECT_TRUE(onScreen(item("stopPopover")));
    click(QStringLiteral("Finish workout"));
    EXPECT_EQ(controls.calls.last(), QStringLiteral("stop"));
    EXPECT_FALSE(popovers.stop()->shown());
    EXPECT_TRUE(onScreen(item("workoutKey")));
}

TEST_F(ToolbarKeysTest, ThePopoverOpensTowardsTheMiddleOfTheCanvas) {
    struct Case {
        ToolbarState place;
        bool left;   // the popover's right edge is left of the key
        bool above;  // its bottom edge is above the key
    };
    const Case cases[] = {{{0, 0, false}, false, false},
                          {{0, 0.51, false}, false, true},
                          {{0, 0.5, false}, false, false},
                          {{0.9, 0, true}, true, false},
                          {{0.5, 0, true}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.place.x << ' ' << c.place.y << ' ' << c.place.vertical);
        layout.setToolbar(c.place);
        QTest::qWait(30);
        clickItem(item("extrasKey"));
        QQuickItem* key = item("extrasKey");
        QQuickItem* content = item("extrasPopover");
        const QRectF keyRect = key->mapRectToScene(QRectF(0, 0, key->width(), key->height()));
        const QRectF popoverRect = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
        EXPECT_EQ(popoverRect.right() <= keyRect.left(), c.left);
        EXPECT_EQ(popoverRect.bottom() <= keyRect.top(), c.above);
        if (!c.left && c.place.vertical) {
            EXPECT_GE(popoverRect.left(), keyRect.right());
        }
        if (!c.above && !c.place.vertical) {
            EXPECT_GE(popoverRect.top(), keyRect.bottom());
        }
        popovers.extras()->setShown(false);
        QTest::qWait(30);
    }
}

TEST_F(ToolbarKeysTest, TheRemovedKeyComesAndGoesWithRemovedPanels) {
    layout.remove(PanelID::cadence);
    QTest::qWait(20);
    ASSERT_TRUE(onScreen(item("removedKey")));
    clickItem(item("removedKey"));
    EXPECT_TRUE(onScreen(item("removedPopover")));
    click(QStringLiteral("Cadence"));
    EXPECT_TRUE(layout.removed().empty());
    EXPECT_FALSE(popovers.removed()->shown());
    EXPECT_FALSE(onScreen(item("removedKey")));
}

TEST_F(ToolbarKeysTest, TheExtrasKeyTurnsVioletWhileAPanelIsShown) {
    clickItem(item("extrasKey"));
    click(QStringLiteral("Stopwatch"));
    EXPECT_TRUE(extras.visible().contains(ExtraPanelID::stopwatch));
    EXPECT_TRUE(popovers.extras()->shown());
    EXPECT_EQ(item("extrasKey")->property("tint").value<QColor>().alpha(), 255);
    shoot(QStringLiteral("toolbar-extras-popover"));
}

}  // namespace
