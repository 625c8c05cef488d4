// Which of two items of a window is drawn above the other: by their branches under a common ancestor (z, then
// the order of the children), a child above its parent, a popup's content above the window's content.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "Chrome/StackingOrder.hpp"
#include "support/find_item.hpp"

namespace {

struct StackingOrderTest : ::testing::Test {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickWindow> otherWindow;

    std::unique_ptr<QQuickWindow> make(const QByteArray& qml) {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        std::unique_ptr<QQuickWindow> made(qobject_cast<QQuickWindow*>(component.create()));
        EXPECT_TRUE(made) << component.errorString().toStdString();
        return made;
    }
    void SetUp() override {
        window = make(R"(
            import QtQuick
            import QtQuick.Controls
            Window {
                width: 300; height: 200; visible: true
                Item {
                    objectName: "back"
                    Item { objectName: "backChild" }
                }
                Item { objectName: "raised"; z: 1 }
                Item {
                    objectName: "front"
                    Item { objectName: "frontChild" }
                }
                Popup {
                    visible: true
                    contentItem: Item { objectName: "inPopup" }
                }
            })");
        otherWindow = make("import QtQuick\nWindow { width: 50; height: 50; Item { objectName: \"elsewhere\" } }");
        ASSERT_TRUE(window && otherWindow);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QQuickItem* named(const char* name) {
        QQuickItem* found = findItem(window->contentItem(), QString::fromLatin1(name));
        if (!found) found = findItem(window->contentItem()->parentItem(), QString::fromLatin1(name));
        if (!found) found = findItem(otherWindow->contentItem(), QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
};

TEST_F(StackingOrderTest, TellsWhichOfTwoItemsIsDrawnAbove) {
    struct Case {
        const char* item;
        const char* other;
        bool above;
    };
    const Case cases[] = {
        {"front", "back", true},          // a later sibling
        {"back", "front", false},
        {"raised", "front", true},         // a higher z, though declared earlier
        {"front", "raised", false},
        {"frontChild", "back", true},      // inside a later sibling
        {"backChild", "front", false},
        {"backChild", "back", true},       // a child above its parent
        {"back", "backChild", false},      // a parent below its child
        {"front", "front", false},
        {"inPopup", "raised", true},       // a popup over the window's content
        {"frontChild", "inPopup", false},
        {"elsewhere", "back", false},      // another window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " over " + c.other);
        EXPECT_EQ(drawnAbove(named(c.item), named(c.other)), c.above);
    }
    EXPECT_FALSE(drawnAbove(nullptr, named("back")));
}

}  // namespace
