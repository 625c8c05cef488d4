// The Help menu's entries and the toggle that shows the stored usage consent.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QCoreApplication>
#include <QSignalSpy>

#include "Support/SiteAddresses.hpp"
#include "window_harness.hpp"

namespace {

TEST(ReleaseNotes, TheVersionFollowsTheChangesAnchor) {
    EXPECT_EQ(releaseNotesUrl(QStringLiteral("https://pedalwick.app"), QStringLiteral("1.4.0")),
              QUrl(QStringLiteral("https://pedalwick.app/changes/#v1.4.0")));
    // An empty version is not rejected: the address ends in a bare "v" anchor.
    EXPECT_EQ(releaseNotesUrl(QStringLiteral("https://pedalwick.app"), QString()).toString(),
              QStringLiteral("https://pedalwick.app/changes/#v"));
    // The space makes the host invalid, and adding the path and anchor must not turn the result
    // into a valid address.
    EXPECT_FALSE(releaseNotesUrl(QStringLiteral("https://pedal wick.app"), QStringLiteral("1")).isValid());
}

TEST(HelpMenuEntries, ReachTheirServices) {
    WindowHarness h;
    h.help.checkForUpdates();
    h.help.equipmentReports();
    h.help.sendFeedback();
    // Without a sensor store the feedback mail names no devices.
    EXPECT_EQ(h.services.calls, (std::vector<std::string>{"update now", "equipment reports", "feedback: "}));
    h.help.emailSupport();
    h.help.whatsNew();
    // Five entries have run by now, so a size of two also shows that the first three opened no
    // address. The assert stops the test before the indexing below.
    ASSERT_EQ(h.opened.size(), 2u);
    EXPECT_EQ(h.opened[0], QUrl(QStringLiteral("mailto:") + SiteAddresses::supportAddress()));
    EXPECT_EQ(h.opened[1], releaseNotesUrl(SiteAddresses::site(), QCoreApplication::applicationVersion()));
}

TEST(HelpMenuEntries, FeedbackNamesTheConnectedDevices) {
    WindowHarness h(true, WindowHarness::Radio::simulated);
    h.ride({simcatalog::heartStrap(), simcatalog::trainer()});
    const QStringList names = h.sensors->connectedDeviceNames();
    // Two names are needed for the ", " separator to appear in the expected text.
    ASSERT_EQ(names.size(), 2);
    h.help.sendFeedback();
    EXPECT_EQ(h.services.calls.back(), "feedback: " + names.join(QStringLiteral(", ")).toStdString());
}

TEST(HelpMenuEntries, SetupAndSafetyShowsTheOnboardingSheetAgain) {
    WindowHarness h;
    // Without this check the last expectation could pass on a sheet that was already open.
    ASSERT_FALSE(h.view->onboardingVisible());
    h.help.reopenSetup();
    EXPECT_TRUE(h.view->onboardingVisible());
}

TEST(HelpMenuEntries, TheUsageToggleShowsTheStoredConsent) {
    WindowHarness h;
    QSignalSpy changed(&h.help, &HelpMenu::shareUsageChanged);
    EXPECT_FALSE(h.help.shareUsage());
    h.help.setShareUsage(true);  // asks the usage service, which stores the consent
    EXPECT_EQ(h.services.calls, (std::vector<std::string>{"sharing on"}));
    // The recorded request stored nothing here, so the toggle still reads false: it follows the
    // setting, not the last value asked for.
    EXPECT_FALSE(h.help.shareUsage());
    h.settings.set(QStringLiteral("shareUsageData"), true);
    EXPECT_TRUE(h.help.shareUsage());
    // The spy has listened since before the request, so a second signal from either step would
    // fail here.
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace
