// The readout and the section list as drawn: what shows for empty parts, the progress bar's width, a value too
// wide for its panel, and a section's header, height, scroll indicator and current row.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QQuickItem>
#include <QTest>

#include "support/barrier.hpp"
#include "support/fetch_trap.hpp"
#include "support/find_item.hpp"
#include "support/qml_window_fixture.hpp"

namespace {

const char* readoutHarness = R"(
import QtQuick
import Pedalwick
Window {
    width: 600; height: 400; visible: true
    property var toggles: 0
    PanelReadout {
        objectName: "readout"
        x: 10; y: 10; width: 216; height: 87
        value: "250"
    }
    PanelSectionView {
        objectName: "section"
        x: 300; y: 10; width: 216
        onToggle: { isOpen = !isOpen; toggles = toggles + 1 }
    }
}
)";

class ReadoutViewTest : public QmlWindowTest {
protected:
    void SetUp() override {
        showDocument(readoutHarness, {}, QUrl(QStringLiteral("qrc:/harness/ReadoutHarness.qml")));
        readout = item(QStringLiteral("readout"));
        section = item(QStringLiteral("section"));
        ASSERT_TRUE(readout && section);
    }
    QQuickItem* in(QQuickItem* root, const char* name) const { return findItem(root, QString::fromLatin1(name)); }

    QQuickItem* readout = nullptr;
    QQuickItem* section = nullptr;
};

TEST_F(ReadoutViewTest, EmptyPartsAreLeftOutAndTheBarFollowsTheProgress) {
    ASSERT_TRUE(frameDrawn(*window));
    EXPECT_FALSE(in(readout, "readoutUnit")->isVisible());
    EXPECT_FALSE(in(readout, "readoutDetail")->isVisible());
    EXPECT_FALSE(in(readout, "readoutClock")->isVisible());
    EXPECT_FALSE(in(readout, "readoutProgress")->isVisible());

    const struct {
        double progress;
        double width;
    } bars[] = {{-0.5, 0}, {0, 0}, {0.5, 108}, {1, 216}, {7, 216}};
    for (const auto& bar : bars) {
        SCOPED_TRACE(bar.progress);
        readout->setProperty("progress", bar.progress);
        QQuickItem* progress = in(readout, "readoutProgress");
        EXPECT_TRUE(QTest::qWaitFor([&] { return progress->width() == bar.width; }));
        EXPECT_EQ(progress->width(), bar.width);
        EXPECT_EQ(progress->height(), 3);
        EXPECT_EQ(progress->y() + progress->height(), readout->height());
    }
}

TEST_F(ReadoutViewTest, AWideValueShrinksAndTheClockKeepsItsSize) {
    readout->setProperty("unit", QStringLiteral("W"));
    readout->setProperty("clock", QVariantMap{{"label", "step left"}, {"value", "1:02:05"}});
    readout->setProperty("detail", QStringLiteral("step 2/5 · 31:40 left overall"));
    QQuickItem* clock = in(readout, "readoutClock");
    QQuickItem* value = in(readout, "readoutValue");
    // On a loaded machine the first layout can take longer than a fixed pause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock->width() > 0 && value->property("contentHeight").toDouble() > 0; }));
    ASSERT_TRUE(frameDrawn(*window));
    const double clockWidth = clock->width();
    const double fullHeight = value->property("contentHeight").toDouble();

    readout->setProperty("value", QStringLiteral("123456789"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return value->property("contentHeight").toDouble() < fullHeight; }))
        << "the value shrinks";
    ASSERT_TRUE(frameDrawn(*window));
    EXPECT_EQ(clock->width(), clockWidth) << "the clock is never squeezed";
    EXPECT_LT(value->property("contentHeight").toDouble(), fullHeight) << "the value shrinks";
    EXPECT_LE(value->x() + value->width() + 5 + in(readout, "readoutUnit")->width() + 5, clock->x() + 0.5);
    // Baselines line up; nothing hangs into the detail line.
    QQuickItem* detail = in(readout, "readoutDetail");
    EXPECT_LE(clock->mapToItem(readout, QPointF(0, clock->height())).y(), detail->y());
}

TEST_F(ReadoutViewTest, ASectionOpensFromItsHeaderAndShowsAtMostEightRows) {
    auto rows = [](int count, int current) {
        QVariantList list;
        for (int i = 0; i < count; ++i) {
            const char* state = i < current ? "done" : i == current ? "current" : "plain";
            list << QVariantMap{{"id", i}, {"label", QStringLiteral("Step %1").arg(i + 1)}, {"value", "05:00 · 200 W"},
                                {"state", state}};
        }
        return list;
    };
    section->setProperty("section", QVariantMap{{"id", "steps"}, {"title", "Steps"}, {"summary", "1/3"},
                                                {"rows", rows(3, 0)}});
    ASSERT_TRUE(frameDrawn(*window));
    QQuickItem* header = in(section, "sectionHeader");
    EXPECT_EQ(in(section, "sectionMarker")->property("text").toString(), QStringLiteral("▸"));
    EXPECT_FALSE(in(section, "sectionRows")->isVisible());
    EXPECT_EQ(section->height(), header->height());

    // A click on the header's blank middle opens it.
    QTest::mouseClick(window.get(), Qt::LeftButton, {},
                      header->mapToScene(QPointF(header->width() / 2, header->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("toggles").toInt() > 0; })) << "the click toggles it";
    EXPECT_EQ(window->property("toggles").toInt(), 1);
    EXPECT_EQ(in(section, "sectionMarker")->property("text").toString(), QStringLiteral("▾"));
    EXPECT_EQ(in(section, "sectionRows")->height(), 55);
    EXPECT_FALSE(in(section, "sectionScrollIndicator")->isVisible());

    const struct {
        int count;
        double height;
        bool indicator;
    } sizes[] = {{8, 140, false}, {20, 140, true}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.count);
        section->setProperty("section", QVariantMap{{"id", "steps"}, {"title", "Steps"}, {"rows", rows(size.count, 12)}});
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return in(section, "sectionRows")->height() == size.height &&
                   in(section, "sectionScrollIndicator")->isVisible() == size.indicator;
        }));
        EXPECT_EQ(in(section, "sectionRows")->height(), size.height);
        EXPECT_EQ(in(section, "sectionScrollIndicator")->isVisible(), size.indicator);
    }
    // With 20 rows the current one (the 13th) sits in the middle of the eight shown, once the list is laid out.
    ASSERT_TRUE(frameDrawn(*window));
    auto* list = in(section, "sectionList");
    ASSERT_TRUE(list);
    const double contentY = list->property("contentY").toDouble();
    EXPECT_NEAR(12 * 17 + 8.5 - contentY, 140 / 2.0, 9);
}

// What the panels, keys and questions show of a plan, a device, a file or a server (a plan's name in the detail
// line and on its key, a step's name in a section, an error in a question) is shown as it is: markup in it is
// drawn as letters and fetches nothing.
using OutsideValuesTest = QmlWindowTest;

TEST_F(OutsideValuesTest, NamesAndMessagesAreShownAsPlainTextAndFetchNothing) {
    FetchTrap trap;
    show(R"(property string outside
PanelReadout {
    objectName: "readout"
    x: 10; y: 10; width: 400; height: 87
    value: "250"
    detail: root.outside
}
PanelSectionView {
    objectName: "section"
    x: 10; y: 120; width: 400
    section: ({title: root.outside, summary: "", rows: [{id: "a", label: root.outside, value: "1:00", state: "current"}]})
    isOpen: true
}
ChromeButton {
    objectName: "planKey"
    x: 10; y: 400
    title: root.outside
}
Item {
    x: 440; y: 0; width: 560; height: 600
    ChoiceAlert {
        anchors.fill: parent
        shown: true
        message: root.outside
        informativeText: root.outside
        choices: [{title: "OK", tint: Theme.ink}]
    }
})", 1000, 600, {{"outside", trap.markup()}});
    ASSERT_TRUE(frameDrawn(*window));
    const QImage shot = shoot(QStringLiteral("panels-outside-values-markup"));
    trap.expectShownAsPlainText(
        engine, *window, shot,
        {item(QStringLiteral("readoutDetail")), item(QStringLiteral("section")), item(QStringLiteral("planKey")),
         item(QStringLiteral("alertMessage")), item(QStringLiteral("alertInformative"))},
        200);
}

}  // namespace
