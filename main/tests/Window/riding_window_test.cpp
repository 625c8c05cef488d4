// The whole main window while riding on the simulated devices: several panels, chips in the bar and on the
// canvas, an extra panel and the devices popover open. The pictures go to PEDALWICK_SHOT_DIR (or
// window-shots/ in the working folder) for a person to look at.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QQuickItem>
#include <QTest>

#include "Extras/ExtrasStore.hpp"
#include "Layout/LayoutStore.hpp"
#include "support/barrier.hpp"
#include "support/find_item.hpp"
#include "support/qml_window_fixture.hpp"
#include "screen_shot.hpp"
#include "window_harness.hpp"

namespace {

struct RidingWindow : QmlWindowTest {
    WindowHarness h{true, WindowHarness::Radio::simulated};

    // The devices popover, once it is open and lists the heart-rate strap.
    QQuickItem* openDevicesPopover() {
        QQuickItem* popover = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            popover = findItem(window->contentItem(), QStringLiteral("devicesPopover"));
            return popover && popover->isVisible() &&
                   findItem(popover, QStringLiteral("device:") + simcatalog::heartStrap());
        })) << "the devices popover opens";
        return popover;
    }
};

TEST_F(RidingWindow, PanelsChipsAnExtraPanelAndTheDevicesPopover) {
    h.ride({simcatalog::trainer(), simcatalog::heartStrap(), simcatalog::cadenceSensor(), simcatalog::footpod()}, 60);
    LayoutStore& layout = h.view->layout();
    layout.setPanel(PanelID::cadence, layout.panels().at(PanelID::cadence).withMinimized(true));
    layout.setPanel(PanelID::mileage,
                    layout.panels().at(PanelID::mileage).withMinimized(true).withChip(QPointF(0.62, 0.36)));
    qobject_cast<ExtrasStore*>(h.view->extrasObject())->toggle(ExtraPanelID::whiteboard);

    showModuleFile(QStringLiteral("Main.qml"),
                   {{"view", QVariant::fromValue(h.view.get())}, {"help", QVariant::fromValue(&h.help)}});
    ASSERT_TRUE(window);
    h.scheduler.advance(2);
    ASSERT_TRUE(frameDrawn(*window));
    saveScreenShot(QStringLiteral("riding.png"));

    h.view->setShowDevices(true);
    QQuickItem* popover = openDevicesPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(findItem(popover, QStringLiteral("device:") + simcatalog::heartStrap()));
    ASSERT_TRUE(frameDrawn(*window));
    saveScreenShot(QStringLiteral("riding-devices.png"));
    h.view->setShowDevices(false);

    layout.setCustomizing(true);
    layout.setToolbar({1, 0.4, true});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popover->isVisible(); })) << "the devices popover closes";
    ASSERT_TRUE(frameDrawn(*window));
    saveScreenShot(QStringLiteral("riding-customizing.png"));
    layout.setCustomizing(false);
    h.view->setShowDevices(true);
    ASSERT_TRUE(openDevicesPopover());
    ASSERT_TRUE(frameDrawn(*window));
    saveScreenShot(QStringLiteral("riding-devices-column.png"));
}

}  // namespace
