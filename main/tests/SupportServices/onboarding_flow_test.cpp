/*
 * Walks the onboarding sheet through its steps without a window. The flow learns about devices,
 * the Strava connection and the athlete's name by calling back into the fixture, and reports
 * sharing, progress and opened addresses into its vectors. Present starts a run, forward and back
 * move through it, and disappeared ends it with a report. The tests change the fixture's fields
 * and then compare titles, stored settings, reports and log messages.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QTemporaryDir>

#include "Onboarding/OnboardingFlow.hpp"
#include "Support/Settings.hpp"
#include "support/log_capture.hpp"

namespace {

// flow is declared last because it is built from settings and from callbacks on the other fields;
// it is also the first to be destroyed.
struct OnboardingFlowTest : ::testing::Test {
    QTemporaryDir folder;
    Settings settings{folder.filePath(QStringLiteral("settings.ini"))};
    bool devices = false;
    bool strava = false;
    QString athlete;
    std::vector<bool> sharing;
    std::vector<std::pair<QString, bool>> reports;
    std::vector<QUrl> opened;
    testing_support::LogCapture logs{logging::LogLevel::Info};
    OnboardingFlow flow{{settings, [this] { return devices; }, [this] { return strava; }, [this] { return athlete; },
                         [this](bool on) { sharing.push_back(on); },
                         [this](const QString& furthest, bool finished) { reports.emplace_back(furthest, finished); },
                         [this](const QUrl& url) { opened.push_back(url); }, QStringLiteral("https://pedalwick.app")}};

    // Starts from the beginning each time, so it can reach an earlier step than the current one.
    // The notice has to be accepted after present, which clears it; without that, forward would
    // stay on Safety and the loop would not end.
    void goTo(OnboardingFlow::Step step) {
        flow.present();
        flow.setSafetyAccepted(true);
        while (flow.step() < step) flow.forward();
    }
};

TEST_F(OnboardingFlowTest, EachStepsForwardKeyReadsAsItsStateSays) {
    struct Case {
        OnboardingFlow::Step step;
        bool done;  // devices connected, or Strava connected
        const char* title;
        const char* glyph;
        bool tinted;
    };
    const Case cases[] = {
        {OnboardingFlow::Welcome, false, "Get started", "▷", true},
        {OnboardingFlow::Devices, false, "Skip for now", "▷", false},
        {OnboardingFlow::Devices, true, "Next", "▷", true},
        {OnboardingFlow::Account, false, "Skip for now", "▷", false},
        {OnboardingFlow::Account, true, "Next", "▷", true},
        {OnboardingFlow::Units, false, "Start training", "▶", true},
    };
    for (const Case& c : cases) {
        // Both flags are set together because the step showing decides which one counts.
        devices = strava = c.done;
        goTo(c.step);
        EXPECT_EQ(flow.forwardTitle(), QString::fromUtf8(c.title)) << c.step;
        EXPECT_EQ(flow.forwardGlyph(), QString::fromUtf8(c.glyph)) << c.step;
        EXPECT_EQ(flow.forwardTinted(), c.tinted) << c.step;
        EXPECT_FALSE(flow.forwardDimmed());
    }
    EXPECT_EQ(OnboardingFlow::stepLabels(), (QStringList{QStringLiteral("WELCOME"), QStringLiteral("SAFETY"),
                                                         QStringLiteral("DEVICES"), QStringLiteral("STRAVA"),
                                                         QStringLiteral("UNITS")}));
    // An athlete without a name falls back to a general word, so the detail is not left blank.
    athlete = QString();
    EXPECT_EQ(flow.stravaDetail(), QStringLiteral("connected"));
    athlete = QStringLiteral("Ana Lopez");
    EXPECT_EQ(flow.stravaDetail(), QStringLiteral("Ana Lopez"));
}

TEST_F(OnboardingFlowTest, OnlyTheTickedSafetyNoticeLetsTheUserOnAndEachPressIsLogged) {
    flow.present();
    flow.forward();
    ASSERT_EQ(flow.step(), OnboardingFlow::Safety);
    EXPECT_TRUE(flow.forwardDimmed());
    EXPECT_FALSE(flow.forwardTinted());
    // A press on the dimmed key is ignored: the step stays, and nothing is logged as accepted.
    flow.forward();
    EXPECT_EQ(flow.step(), OnboardingFlow::Safety);
    EXPECT_TRUE(logs.messages().empty());
    flow.setSafetyAccepted(true);
    flow.forward();
    // Returns to Safety, so the next forward passes the notice a second time; that is why two
    // messages are expected.
    flow.back();
    EXPECT_TRUE(flow.safetyAccepted());  // the tick is kept
    flow.forward();
    EXPECT_EQ(flow.step(), OnboardingFlow::Devices);
    EXPECT_EQ(logs.messages(), (std::vector<std::string>{"Safety notice accepted (v1)", "Safety notice accepted (v1)"}));
    flow.openTerms();
    flow.openPrivacy();
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(QStringLiteral("https://pedalwick.app/terms/")),
                                         QUrl(QStringLiteral("https://pedalwick.app/privacy/"))}));
}

TEST_F(OnboardingFlowTest, LeavingMidwayReportsTheStepShowingAndCompletingStoresTheVersion) {
    goTo(OnboardingFlow::Devices);
    flow.disappeared();  // the application quits with the sheet open
    // 0 is the fallback passed with the key, so leaving at Devices has not marked onboarding as
    // completed.
    EXPECT_EQ(settings.value(SettingKey<qint64>{OnboardingFlow::completedKey, 0}), 0);
    goTo(OnboardingFlow::Units);
    flow.forward();
    EXPECT_TRUE(flow.finished());
    // Stored by the last forward, before disappeared is called.
    EXPECT_EQ(settings.value(SettingKey<qint64>{OnboardingFlow::completedKey, 0}), 1);
    flow.disappeared();
    // One report for each disappeared: the first run ended unfinished at "devices", the second
    // finished at "units".
    EXPECT_EQ(reports, (std::vector<std::pair<QString, bool>>{{QStringLiteral("devices"), false}, {QStringLiteral("units"), true}}));

    // A fresh presentation starts over.
    flow.present();
    EXPECT_EQ(flow.step(), OnboardingFlow::Welcome);
    EXPECT_FALSE(flow.safetyAccepted());
    EXPECT_FALSE(flow.finished());
    // On the first step there is nothing to go back to, so the step does not change.
    flow.back();
    EXPECT_EQ(flow.step(), OnboardingFlow::Welcome);
}

TEST_F(OnboardingFlowTest, UnitsWriteTheDistanceSettingAndUsageSharingGoesThroughTheUsageService) {
    EXPECT_FALSE(flow.distanceKm());
    flow.setDistanceKm(true);
    // Read straight from the settings under the stored key, so it does not depend on the flow's
    // own getter.
    EXPECT_TRUE(settings.value(SettingKey<bool>{QStringLiteral("distanceUnitKm"), false}));
    EXPECT_TRUE(flow.distanceKm());
    flow.setShareUsage(true);
    // The choice was handed to the callback, which here just records it.
    EXPECT_EQ(sharing, std::vector<bool>{true});
    EXPECT_FALSE(flow.shareUsage());  // shown as stored: only the usage service stores it
    // Does by hand what the usage service would do after the call; the flow then shows the new
    // value without being told.
    settings.set(QStringLiteral("shareUsageData"), true);
    EXPECT_TRUE(flow.shareUsage());
}

}  // namespace
