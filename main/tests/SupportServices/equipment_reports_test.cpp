/*
 * Checks the texts made from sent equipment reports and the state of the window that lists them.
 * Line and header are plain functions from a summary to a text. The window state is driven through
 * show and closed, with a loader that keeps its callbacks, so the test decides when an answer
 * arrives: at once, as a failure, or after the window has gone.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QSignalSpy>
#include <QVariantMap>

#include "SupportServices/EquipmentReports.hpp"

namespace {

using Device = EquipmentReports::Summary::Device;

TEST(EquipmentReportLines, EachDeviceReadsAsMarkAndItsParts) {
    struct Case {
        Device device;
        const char16_t* line;
    };
    // The sixth value picks the mark: true gives a check, false a cross, nullopt a dash. Drops are
    // left out at 0 and read "1 drop" in the singular. A note is set in quotation marks.
    const Case cases[] = {
        {{"Trainer", "Acme", "1.2", {"Power", "Cadence"}, 2, true, std::nullopt},
         u"\u2713 Trainer \u00b7 Acme \u00b7 fw 1.2 \u00b7 Power, Cadence \u00b7 2 drops"},
        {{"Strap", std::nullopt, std::nullopt, {"HeartRate"}, 1, std::nullopt, std::nullopt},
         u"\u2013 Strap \u00b7 HeartRate \u00b7 1 drop"},
        {{"Pod", "", "", {}, 0, false, "kept dropping"}, u"\u2715 Pod \u00b7  \u00b7 \u201ckept dropping\u201d"},
        {{"", "Acme", std::nullopt, {"Power"}, 0, true, ""}, u"\u2713 Acme \u00b7 Power"},
    };
    for (const Case& c : cases) EXPECT_EQ(EquipmentReports::line(c.device), QString::fromUtf16(c.line));
}

TEST(EquipmentReportLines, TheHeaderShowsDateKindWholeMinutesVersionAndSystem) {
    EquipmentReports::Summary report;
    report.created_at = "2026-03-07T18:45:02Z";
    report.workout_kind = "ride";
    // 59 minutes and 59 seconds: the minutes are cut down to 59, not rounded to 60.
    report.workout_seconds = 3599;
    report.app_version = "1.2.0";
    report.os = "Debian GNU/Linux 12";
    EXPECT_EQ(EquipmentReports::header(report),
              QString::fromUtf16(u"2026-03-07 \u00b7 RIDE \u00b7 59 MIN \u00b7 1.2.0 \u00b7 Debian GNU/Linux 12"));
    // Shorter than a full date, so it is shown as it stands; the longer value above was cut to its
    // first ten characters.
    report.created_at = "2026-03";
    EXPECT_TRUE(EquipmentReports::header(report).startsWith(QString::fromUtf16(u"2026-03 \u00b7 RIDE")));
}

TEST(EquipmentReportsWindowState, OneWindowLoadsOncePerOpeningAndSaysWhyTheListIsEmpty) {
    bool signedIn = true;
    // The callback of load number n stays at loads[n], to be answered later in the test.
    std::vector<std::function<void(EquipmentReports::Listing)>> loads;
    EquipmentReports reports([&] { return signedIn; },
                             [&](std::function<void(EquipmentReports::Listing)> done) { loads.push_back(std::move(done)); });
    QSignalSpy raised(&reports, &EquipmentReports::raiseRequested);

    reports.show();
    EXPECT_TRUE(reports.open());
    EXPECT_EQ(reports.message(), QStringLiteral("Loading…"));
    reports.show();  // the same window comes forward; nothing is loaded again
    EXPECT_EQ(raised.count(), 1);
    // Must hold before loads[0] is called: two shows, one request.
    ASSERT_EQ(loads.size(), 1u);
    EquipmentReports::Summary one;
    one.created_at = "2026-03-07";
    one.workout_kind = "run";
    one.devices = {Device{"Strap", std::nullopt, std::nullopt, {"HeartRate"}, 0, true, std::nullopt}};
    loads[0](std::vector<EquipmentReports::Summary>{one});
    ASSERT_EQ(reports.reports().size(), 1);
    const QVariantMap block = reports.reports()[0].toMap();
    EXPECT_EQ(block[QStringLiteral("lines")].toStringList(), QStringList{QString::fromUtf16(u"\u2713 Strap \u00b7 HeartRate")});

    // Closed and opened again: a fresh load, whose failure shows as the message.
    reports.closed();
    EXPECT_FALSE(reports.open());
    reports.show();
    // The list from the first opening is gone before the second load has answered.
    EXPECT_TRUE(reports.reports().isEmpty());
    ASSERT_EQ(loads.size(), 2u);
    loads[1](Err{QStringLiteral("reports[0].workoutId is missing")});
    EXPECT_EQ(reports.message(), QStringLiteral("reports[0].workoutId is missing"));

    // An empty listing, and an answer that comes after its window closed.
    reports.closed();
    reports.show();
    reports.closed();
    // This answer belongs to the opening that closed just before, so its report must not enter the
    // list.
    loads[2](std::vector<EquipmentReports::Summary>{one});
    EXPECT_TRUE(reports.reports().isEmpty());
    reports.show();
    loads[3](std::vector<EquipmentReports::Summary>{});
    EXPECT_EQ(reports.message(), QStringLiteral("None sent yet"));

    // Signed out: no request, the hint.
    reports.closed();
    signedIn = false;
    reports.show();
    // Still the four loads from before: signed out, show does not call the loader.
    EXPECT_EQ(loads.size(), 4u);
    EXPECT_EQ(reports.message(), QStringLiteral("Sign in to see the reports sent from your account"));
}

}  // namespace
