// The real main window over the test controller: the themed window, overlay mode on and off, and closing it
// with a workout running. Screenshots land in the build folder (window-shots/) for a look.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "support/barrier.hpp"
#include "support/find_item.hpp"
#include "support/help_menu.hpp"
#include "support/qml_window_fixture.hpp"
#include "window_harness.hpp"

namespace {

void saveScreen(const QString& name) {
    QDir().mkpath(QStringLiteral("window-shots"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("window-shots/") + name);
}

struct MainWindowTest : QmlWindowTest {
    WindowHarness h;
    std::unique_ptr<QObject> panel;

    void SetUp() override {
        showModuleFile(QStringLiteral("Main.qml"),
                       {{"view", QVariant::fromValue(h.view.get())}, {"help", QVariant::fromValue(&h.help)}});
        // A stand-in panel on the canvas, reporting its frame as the movable panels do.
        auto* canvas = window->findChild<QQuickItem*>(QStringLiteral("panelCanvas"));
        ASSERT_TRUE(canvas);
        QQmlComponent panelComponent(&engine);
        panelComponent.setData(R"(import QtQuick
import Pedalwick
PixelBox {
    id: box
    required property ContentView view
    x: 60; y: 80; width: 260; height: 150
    fill: Theme.panel; border: Theme.magenta
    Text { x: 16; y: 14; text: "POWER"; color: Theme.inkMuted; font: Theme.pixel(12) }
    Text { x: 16; y: 44; text: "248 W"; color: Theme.magenta; font: Theme.pixel(44)
           Phosphor { glow: Theme.magenta } }
    FrameReport { view: box.view; target: box; key: "power" }
})",
                               QUrl(QStringLiteral("qrc:/Pedalwick/panel.qml")));
        panel.reset(panelComponent.createWithInitialProperties({{"view", QVariant::fromValue(h.view.get())}}));
        ASSERT_TRUE(panel) << panelComponent.errorString().toStdString();
        qobject_cast<QQuickItem*>(panel.get())->setParentItem(canvas);
        // The panel's frame reported (a deferred call) and the window drawn with it.
        ASSERT_TRUE(postedEventsProcessed());
        ASSERT_TRUE(frameDrawn(*window));
    }
    void TearDown() override {
        panel.reset();
        QmlWindowTest::TearDown();
    }
    QWindow* overlayWindow() { return window->findChild<QWindow*>(QStringLiteral("overlayWindow")); }
};

TEST_F(MainWindowTest, ShowsTheThemedWindowAndAppearsOnce) {
    EXPECT_EQ(h.services.calls, (std::vector<std::string>{"usage start", "update check"}));
    EXPECT_GE(window->minimumWidth(), 880);
    EXPECT_GE(window->minimumHeight(), 640);
    saveScreen(QStringLiteral("window.png"));
}

TEST_F(MainWindowTest, OverlayModeFloatsTheContentAndComesBack) {
    QWindow* overlay = overlayWindow();
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->isVisible());
    h.view->setTransparent(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible() && !window->isVisible(); }))
        << "the windows trade places";
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(window->isVisible());
    // It covers the main window below its menu bar, so the panels stay where they were on screen.
    auto* menuBar = window->findChild<QQuickItem*>(QStringLiteral("menuBar"));
    ASSERT_TRUE(menuBar);
    const int barHeight = static_cast<int>(menuBar->height());
    EXPECT_GT(barHeight, 0);
    const QRect covered = window->geometry().adjusted(0, barHeight, 0, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->geometry() == covered; }));
    EXPECT_EQ(overlay->geometry(), covered);
    // The panel and the exit key (enlarged by 6 on every side) take clicks; nothing else does.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QVariantList frames = h.view->panelFrames();
        return frames.size() == 2 && frames.contains(QRectF(78, 98, 260, 150));
    })) << "reported where they lie in the floating window";
    const QVariantList frames = h.view->panelFrames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_TRUE(frames.contains(QRectF(78, 98, 260, 150)));  // the canvas is inset by 18
    auto* floatingWindow = qobject_cast<QQuickWindow*>(overlay);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(floatingWindow));
    ASSERT_TRUE(frameDrawn(*floatingWindow));
    saveScreen(QStringLiteral("overlay-on.png"));
    // The floating window is see-through beside the panels (on every Qt Quick backend: the software renderer
    // draws it with an alpha channel too).
    const QImage floating = floatingWindow->grabWindow();
    ASSERT_FALSE(floating.isNull());
    EXPECT_TRUE(floating.hasAlphaChannel());
    EXPECT_EQ(qAlpha(floating.pixel(20, floating.height() - 20)), 0);
    EXPECT_EQ(qAlpha(floating.pixel(100, 120)), 255) << "the panel";

    ASSERT_TRUE(QTest::qWaitForWindowActive(overlay));  // Escape is the floating window's own key
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.view->transparent() && !overlay->isVisible(); }));
    EXPECT_FALSE(h.view->transparent());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(frameDrawn(*window));
    saveScreen(QStringLiteral("overlay-off.png"));
    EXPECT_EQ(h.services.calls.back(), "overlay off");
}

TEST_F(MainWindowTest, ClosingTheWindowDuringAWorkoutAsksAndThenReleasesTheLinks) {
    h.workout.running = true;
    h.teardown.links = true;
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.view->quitConfirmation()->asking(); })) << "it asks";
    ASSERT_TRUE(postedEventsProcessed());
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(h.view->quitConfirmation()->asking());
    saveScreen(QStringLiteral("quit-alert.png"));
    h.view->quitConfirmation()->choose(1);
    EXPECT_EQ(h.teardown.begun, 1);
    EXPECT_TRUE(h.ends.empty());
    h.teardown.complete();
    EXPECT_EQ(h.ends, (std::vector<std::string>{"will terminate", "terminate"}));
}

// The texts a user reads under `root`: what its text items draw, mnemonic labels without their markers.
QStringList shownTexts(QQuickItem* root) {
    QStringList texts;
    if (!root || !root->isVisible()) return texts;
    if (root->inherits("QQuickMnemonicLabel")) {
        QString text = root->property("text").toString();
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
        texts << text;
    } else if (root->inherits("QQuickText")) {
        texts << root->property("text").toString();
    }
    for (QQuickItem* child : root->childItems()) texts << shownTexts(child);
    return texts;
}

TEST_F(MainWindowTest, TheHelpMenuShowsItsEntriesAsWritten) {
    QQuickItem* setup = openHelpMenu(*window);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(frameDrawn(*window));  // the open menu, for the picture
    shoot(QStringLiteral("help-menu"));
    // The entry's label draws its text as a mnemonic label does: "&&" as one ampersand, a single "&" not at
    // all (it underlines the next character). It reads as written.
    EXPECT_EQ(shownTexts(setup), QStringList{QStringLiteral("Setup & Safety…")});
    QTest::keyClick(window.get(), Qt::Key_Escape);
}


// Escape closes the Help menu and its title goes dark again, also after a click on the canvas; the next single
// click on the title opens the menu. Clicked as a user clicks: the pointer moves onto the title first.
TEST_F(MainWindowTest, AfterEscapeTheHelpTitleIsDarkAndOneClickOpensItsMenu) {
    window->requestActivate();  // Escape is a key of the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* title = findItemWhere(item(QStringLiteral("menuBar")), [](const QQuickItem& i) {
        return i.property("text").toString() == QStringLiteral("Help") && i.property("menu").isValid();
    });
    ASSERT_TRUE(title);
    const QRect place = sceneRect(title);
    const auto picture = [&] {
        QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
        window->update();
        EXPECT_TRUE(swapped.wait(5'000));
        return window->grabWindow().copy(place);
    };
    const auto clickTitle = [&] {
        QTest::mouseMove(window.get(), centre(title));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(title));
    };
    const QImage dark = picture();
    QQuickItem* setup = nullptr;
    const auto menuOpen = [&] {
        setup = findItem(window->contentItem(), QStringLiteral("setupItem"));
        return setup && setup->isVisible() && setup->height() > 0;
    };
    for (const char* round : {"first", "second"}) {
        SCOPED_TRACE(round);
        clickTitle();
        ASSERT_TRUE(QTest::qWaitFor(menuOpen, 2'000)) << "one click opens the menu";
        EXPECT_TRUE(picture() != dark) << "the title is lit while its menu is open";
        QTest::keyClick(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !setup->isVisible(); }, 2'000)) << "Escape closes it";
        EXPECT_TRUE(picture() == dark) << "the title is dark after Escape";
        const QPoint canvas = centre(item(QStringLiteral("panelCanvas")));
        QTest::mouseMove(window.get(), canvas);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, canvas);
        EXPECT_TRUE(picture() == dark) << "and after a click on the canvas";
    }
    shoot(QStringLiteral("help-title-after-escape"));
}

}  // namespace
