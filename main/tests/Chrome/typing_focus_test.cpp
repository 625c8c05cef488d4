#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "Support/TypingFocus.hpp"

namespace stand_in {
// Stands in for QtWebEngine's view, which this test program does not link.
class QuickWebEngineView : public QQuickItem {
    Q_OBJECT
};
}  // namespace stand_in

namespace {

// The item pointers do not own anything: the items belong to the window and go with it. The window
// is declared after the engine and is therefore destroyed before it.
struct TypingFocusTest : ::testing::Test {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* field = nullptr;
    QQuickItem* area = nullptr;
    QQuickItem* plain = nullptr;
    QQuickItem* insideWeb = nullptr;
    QQuickItem* question = nullptr;
    QQuickItem* questionKey = nullptr;

    void SetUp() override {
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Window {
                width: 300; height: 200; visible: true
                TextInput { objectName: "field"; width: 100; height: 20; text: "x" }
                TextEdit { objectName: "area"; y: 30; width: 100; height: 20 }
                Item { objectName: "plain"; y: 60; width: 10; height: 10; activeFocusOnTab: true }
                FocusScope {
                    objectName: "question"; y: 90; width: 100; height: 50
                    readonly property bool holdsKeys: true
                    Item { objectName: "questionKey"; width: 10; height: 10 }
                }
            })", QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        field = window->findChild<QQuickItem*>("field");
        area = window->findChild<QQuickItem*>("area");
        plain = window->findChild<QQuickItem*>("plain");
        question = window->findChild<QQuickItem*>("question");
        questionKey = window->findChild<QQuickItem*>("questionKey");
        ASSERT_TRUE(field && area && plain && question && questionKey);
        // setParentItem puts the view into the scene without owning it, so setParent makes the
        // window delete it. The inner item gets both kinds of parent from its constructor.
        auto* web = new stand_in::QuickWebEngineView;
        web->setParentItem(window->contentItem());
        insideWeb = new QQuickItem(web);
        web->setParent(window.get());
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Checks first that the focus really moved; otherwise a false answer could come from an item
    // that had not received it.
    bool typingWithFocusOn(QQuickItem* item) {
        item->forceActiveFocus();
        EXPECT_TRUE(item->hasActiveFocus());
        return typingHasFocus(window.get());
    }
};

TEST_F(TypingFocusTest, TextFieldsWebViewsAndQuestionsTakeTheKeys) {
    EXPECT_TRUE(typingWithFocusOn(field));
    EXPECT_TRUE(typingWithFocusOn(area));
    EXPECT_TRUE(typingWithFocusOn(insideWeb));
    EXPECT_TRUE(typingWithFocusOn(question));
    // This item has no holdsKeys of its own; it counts because the scope around it does.
    EXPECT_TRUE(typingWithFocusOn(questionKey));
    EXPECT_FALSE(typingWithFocusOn(plain));
}

TEST_F(TypingFocusTest, NoFocusOrNoWindowIsNotTyping) {
    field->forceActiveFocus();
    field->setFocus(false);
    // The focus ends on the content item, which takes no text, so the window has a focus item but
    // no typing.
    window->contentItem()->forceActiveFocus();
    EXPECT_FALSE(typingHasFocus(window.get()));
    EXPECT_FALSE(typingHasFocus(nullptr));
    EXPECT_FALSE(focusIsTyping(nullptr));
    EXPECT_FALSE(focusIsTyping(window.get())) << "the window itself";
}

// While the window holds its keys for a sheet or a question, a menu opened over it may have the focus: the
// application's key handlers still leave the keys alone.
TEST_F(TypingFocusTest, AWindowThatHoldsItsKeysTakesThemWhereverTheFocusIs) {
    // The QML declares no such property, so this adds one to the window at run time. Setting it to
    // false below shows that its value counts, not its presence.
    window->setProperty("holdsKeys", true);
    EXPECT_TRUE(typingWithFocusOn(plain));
    EXPECT_TRUE(focusIsTyping(plain));
    window->setProperty("holdsKeys", false);
    EXPECT_FALSE(typingWithFocusOn(plain));
}

}  // namespace

#include "typing_focus_test.moc"
