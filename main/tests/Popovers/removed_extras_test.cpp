// The removed-panels and extras popovers over the layout and extras stores.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QTemporaryDir>

#include "Extras/ExtrasStore.hpp"
#include "Layout/LayoutStore.hpp"
#include "Popovers/ExtrasPopover.hpp"
#include "Popovers/RemovedPopover.hpp"
#include "Support/Settings.hpp"

namespace {

// Collects one role as text in row order. With a filter role, rows whose value for it is not true
// are left out; -1 turns the filter off.
QStringList column(const QAbstractItemModel& model, int role, int filterRole = -1) {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (filterRole >= 0 && !model.data(model.index(row, 0), filterRole).toBool()) continue;
        out << model.data(model.index(row, 0), role).toString();
    }
    return out;
}

// Members are built from top to bottom, and each needs the one before it: the settings file lies
// in the temporary folder, the layout works on the settings and the popover on the layout.
// Reordering them would hand out objects not yet built.
class StorePopoverTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    Settings settings_{dir_.filePath(QStringLiteral("settings.ini"))};
    LayoutStore layout_{settings_};
    RemovedPopover popover_{layout_};
};

TEST_F(StorePopoverTest, RemovedListsTheRemovedPanelsInKindOrderAndClosesWithTheLast) {
    // Removed in an order that differs from the expected one, so a list in order of removal would
    // fail.
    for (PanelID id : {PanelID::ftp, PanelID::pace, PanelID::heartRate}) layout_.remove(id);
    popover_.open();
    // The model has 11 rows with only three panels removed, so rows exist for panels still in
    // place too. RemovedRole picks out the removed ones.
    EXPECT_EQ(popover_.rowCount(), 11);
    EXPECT_EQ(column(popover_, RemovedPopover::TitleRole, RemovedPopover::RemovedRole),
              (QStringList{"Pace", "Heart rate", "FTP"}));
    EXPECT_EQ(column(popover_, RemovedPopover::IdRole, RemovedPopover::RemovedRole),
              (QStringList{"pace", "heartRate", "ftp"}));
    EXPECT_TRUE(popover_.showBringAll());

    // Three removed less one leaves two, enough for the bring-all key. The next restore leaves
    // one, and the key goes while the popover stays open.
    popover_.restore(QStringLiteral("heartRate"));
    EXPECT_TRUE(popover_.shown());
    EXPECT_TRUE(popover_.showBringAll());
    popover_.restore(QStringLiteral("pace"));
    EXPECT_TRUE(popover_.shown());
    EXPECT_FALSE(popover_.showBringAll());
    // An unknown id must neither throw the popover shut nor count as the last panel.
    popover_.restore(QStringLiteral("nonsense"));
    EXPECT_TRUE(popover_.shown());
    popover_.restore(QStringLiteral("ftp"));
    EXPECT_FALSE(popover_.shown());
    EXPECT_TRUE(layout_.removed().empty());
}

TEST_F(StorePopoverTest, RemovedBringAllBackEmptiesTheSetAndCloses) {
    layout_.remove(PanelID::power);
    layout_.remove(PanelID::erg);
    popover_.open();
    popover_.bringAllBack();
    EXPECT_TRUE(layout_.removed().empty());
    EXPECT_FALSE(popover_.shown());
}

TEST_F(StorePopoverTest, ExtrasSwitchOfferedPanelsAndStaysOpen) {
    ExtrasStore extras(settings_);
    ExtrasPopover popover(extras);
    popover.open();
    // Read without a filter, so panels that are switched off are listed as well.
    EXPECT_EQ(column(popover, ExtrasPopover::IdRole),
              (QStringList{"whiteboard", "countdown", "webPage", "stopwatch", "landscape"}));
    EXPECT_EQ(column(popover, ExtrasPopover::GlyphRole),
              (QStringList{QString::fromUtf16(u"\u270E"), QString::fromUtf16(u"\u2691"), QString::fromUtf16(u"\u229E"),
                           QString::fromUtf16(u"\u25F7"), QString::fromUtf16(u"\u26F0")}));

    popover.toggle(QStringLiteral("whiteboard"));
    popover.toggle(QStringLiteral("webPage"));
    EXPECT_TRUE(popover.shown());
    EXPECT_EQ(column(popover, ExtrasPopover::TitleRole),
              (QStringList{"Whiteboard · On", "Countdown", "Web Page · On", "Stopwatch", "Landscape"}));
    popover.toggle(QStringLiteral("whiteboard"));
    // The whiteboard was toggled twice and is off again, so the filter leaves only the web page.
    EXPECT_EQ(column(popover, ExtrasPopover::TitleRole, ExtrasPopover::OnRole), QStringList{"Web Page · On"});
    popover.toggle(QStringLiteral("Whiteboard"));  // raw values are exact
    EXPECT_EQ(extras.visible(), std::set<ExtraPanelID>{ExtraPanelID::webPage});
    EXPECT_TRUE(popover.anyShown());
}

}  // namespace
