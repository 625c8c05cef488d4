#pragma once
// The fixture of the extra panels' view tests: the main window's panel canvas over a window controller with
// virtual time, with the extra panels switched on and off through the extras store.
#include <QQuickItem>
#include <QTest>

#include "Extras/ExtrasStore.hpp"
#include "Window/window_harness.hpp"
#include "support/barrier.hpp"
#include "support/find_item.hpp"
#include "support/qml_window_fixture.hpp"

struct CanvasWindowTest : QmlWindowTest {
    WindowHarness h;

    explicit CanvasWindowTest(WindowHarness::Radio radio = WindowHarness::Radio::none) : h(true, radio) {}

    void showCanvas(int width = 1280, int height = 800) {
        showDocument(R"(import QtQuick
import Pedalwick
Window {
    id: root
    required property ContentView view
    required property int w
    required property int h
    width: w; height: h; visible: true; color: Theme.voidColor
    CanvasView { anchors.fill: parent; view: root.view }
})",
                     {{"view", QVariant::fromValue(h.view.get())}, {"w", width}, {"h", height}},
                     QUrl(QStringLiteral("qrc:/Pedalwick/extra_panels_canvas.qml")));
    }
    ExtrasStore& extras() { return *qobject_cast<ExtrasStore*>(h.view->extrasObject()); }
    // The item named `name`, or none (also when there is no window).
    QQuickItem* find(const QString& name) { return window ? findItem(window->contentItem(), name) : nullptr; }
    // Switches the panel on and waits until it is made and a frame has laid it out (its rows and columns place
    // their items when polished); its frame item.
    QQuickItem* showPanel(ExtraPanelID id) {
        if (!extras().visible().contains(id)) extras().toggle(id);
        const QString name = QStringLiteral("extra:") + extraPanelRawValue(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return find(name) != nullptr; })) << name.toStdString();
        EXPECT_TRUE(frameDrawn(*window)) << name.toStdString();
        return find(name);
    }
    // Switches the panel off and waits until it is gone.
    void closePanel(ExtraPanelID id) {
        if (extras().visible().contains(id)) extras().toggle(id);
        const QString name = QStringLiteral("extra:") + extraPanelRawValue(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return find(name) == nullptr; }));
    }
};

// The same for panels with a web view.
struct WebEngineCanvasTest : CanvasWindowTest {
    using CanvasWindowTest::CanvasWindowTest;

    // Qt 6.4's web engine module complains about three of its own types when it is first imported; anything
    // else still fails the test.
    void TearDown() override {
        window.reset();
        EXPECT_TRUE(postedEventsProcessed()) << "the closed window's last events";
        QStringList left = warnings.all();
        left.removeIf([](const QString& message) {
            return message.startsWith(QStringLiteral("QWebEngine")) &&
                   message.endsWith(QStringLiteral(" is neither a QObject, nor default- and copy-constructible. You "
                                                   "should not use it as a QML type."));
        });
        EXPECT_EQ(left, QStringList());
        warnings.clear();
        QmlWindowTest::TearDown();
    }
};
