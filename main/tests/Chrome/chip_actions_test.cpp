/*
 * Exercises the chip actions on a layout store whose settings live in a temporary directory. Each
 * test acts through chips by panel name and then reads the layout back; two of them also look in
 * the settings to see whether anything was saved. Unknown names and empty canvases have to leave
 * both as they were.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QTemporaryDir>

#include "Chrome/ChipActions.hpp"
#include "Layout/LayoutStore.hpp"
#include "Support/Settings.hpp"

namespace {

struct ChipActionsTest : ::testing::Test {
    // Order matters: each member is built from the one before it, and destruction runs the other
    // way.
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.conf"))};
    LayoutStore layout{settings};
    ChipActions chips{layout};

    PanelState heart() { return layout.panels().at(PanelID::heartRate); }
};

TEST_F(ChipActionsTest, ADropPlacesTheChipOrSendsItBackToTheBarAndSaves) {
    layout.setPanel(PanelID::heartRate, heart().withMinimized(true));
    chips.drop(QStringLiteral("heartRate"), {0, 0}, {1000, 600});
    EXPECT_EQ(heart().chipX, 0.03);
    EXPECT_EQ(heart().chipY, 0.03);
    EXPECT_TRUE(heart().minimized);
    EXPECT_TRUE(settings.contains(LayoutStore::panelsKey));

    // At 580 of 600 the drop is less than 44 from the bottom, inside the bar band, so the chip
    // loses its place.
    chips.drop(QStringLiteral("heartRate"), {500, 580}, {1000, 600});
    EXPECT_FALSE(heart().chipX);
    EXPECT_FALSE(heart().chipY);
}

TEST_F(ChipActionsTest, RestoringKeepsTheChipPlaceForTheNextMinimise) {
    layout.setPanel(PanelID::power, layout.panels().at(PanelID::power).withMinimized(true).withChip(QPointF(0.2, 0.4)));
    chips.restore(QStringLiteral("power"));
    const PanelState power = layout.panels().at(PanelID::power);
    EXPECT_FALSE(power.minimized);
    EXPECT_EQ(power.chipX, 0.2);
    EXPECT_EQ(power.chipY, 0.4);
}

TEST_F(ChipActionsTest, UnknownPanelsAndUnmeasuredCanvasesChangeNothing) {
    const LayoutStore::PanelMap before = layout.panels();
    chips.drop(QStringLiteral("heartRate"), {10, 10}, {0, 0});
    chips.drop(QStringLiteral("nonsense"), {10, 10}, {1000, 600});
    chips.restore(QStringLiteral("nonsense"));
    chips.remove(QStringLiteral("nonsense"));
    EXPECT_EQ(layout.panels(), before);
    EXPECT_TRUE(layout.removed().empty());
    // The key must be absent: saving an unchanged layout would pass the comparison above but fail
    // here.
    EXPECT_FALSE(settings.contains(LayoutStore::panelsKey));

    chips.remove(QStringLiteral("cadence"));
    EXPECT_EQ(layout.removed(), (std::set<PanelID>{PanelID::cadence}));
}

}  // namespace
