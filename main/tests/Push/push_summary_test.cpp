// What the push popover says about a finished workout: the summary rows, the FTP text, the proposed TCX file
// name, and the character limits of its notes.
#include <gtest/gtest.h>

#include "Push/PushSummary.hpp"
#include "Support/Graphemes.hpp"
#include "support/qt_printers.hpp"

namespace {

// The common starting point, with distance, power, heart rate and cadence left unset. 3725 s is 1
// h 2 min 5 s, shown as "1:02:05". The 1200 samples against a count of 3725 make the two numbers
// in the SAMPLES row tell apart.
recording::WorkoutPushPayload payload() {
    recording::WorkoutPushPayload p;
    p.name = "Indoor Ride";
    p.sport_type = "VirtualRide";
    p.start_date_local = "2026-03-01T07:05:09";
    p.elapsed_time = 3725;
    p.moving_time = 3600;
    p.summary.sample_count = 3725;
    p.samples.resize(1200);
    return p;
}

QStringList labels(const std::vector<PushRow>& rows) {
    QStringList out;
    for (const PushRow& row : rows) out << row.label;
    return out;
}

// The fallback text differs from every expected value, so a missing row is not mistaken for one
// with an empty value.
QString valueOf(const std::vector<PushRow>& rows, const QString& label) {
    for (const PushRow& row : rows) {
        if (row.label == label) return row.value;
    }
    return QStringLiteral("(no row)");
}

TEST(PushSummary, AWorkoutWithoutMeasurementsShowsOnlyTheAlwaysRows) {
    // No FTP estimate means no FTP row, whereas a distance of zero still gets its row.
    const auto rows = pushSummaryRows(payload(), std::nullopt);
    EXPECT_EQ(labels(rows), (QStringList{"ACTIVITY", "START", "ELAPSED", "WORKING", "DISTANCE", "SAMPLES"}));
    EXPECT_EQ(valueOf(rows, "ACTIVITY"), "Indoor Ride · VirtualRide");
    EXPECT_EQ(valueOf(rows, "START"), "2026-03-01T07:05:09");
    EXPECT_EQ(valueOf(rows, "ELAPSED"), "1:02:05");
    EXPECT_EQ(valueOf(rows, "WORKING"), "1:00:00");
    EXPECT_EQ(valueOf(rows, "DISTANCE"), "0.00 km · 0.00 mi");
    EXPECT_EQ(valueOf(rows, "SAMPLES"), "1200 sent of 3725 recorded");
}

TEST(PushSummary, MeasuredQuantitiesDropTheirFractionAndTheFtpComesFirst) {
    recording::WorkoutPushPayload p = payload();
    p.distance = 10000;
    // The fractions are chosen to tell cutting from rounding: 249.9 must give 249 and 141.99 must
    // give 141, where rounding would give 250 and 142.
    p.summary.avg_power_watts = 249.9;
    p.summary.max_power_watts = 612.7;
    p.summary.avg_heart_rate_bpm = 141.99;
    p.summary.max_heart_rate_bpm = 178.5;
    // Only the average is set, so the CADENCE row has no "max" part, unlike POWER and HEART.
    p.summary.avg_cadence_rpm = 88.6;
    const recording::FtpEstimate ramp{plan::FtpTest::Ramp, 250, 333.4, 60, 0.75};
    const auto rows = pushSummaryRows(p, ramp);
    EXPECT_EQ(labels(rows), (QStringList{"FTP", "ACTIVITY", "START", "ELAPSED", "WORKING", "DISTANCE", "POWER", "HEART",
                                         "CADENCE", "SAMPLES"}));
    EXPECT_EQ(valueOf(rows, "FTP"), "250 W · 75% of best 1-min power, 333 W");
    EXPECT_EQ(valueOf(rows, "DISTANCE"), "10.00 km · 6.21 mi");
    EXPECT_EQ(valueOf(rows, "POWER"), "avg 249 W · max 612 W");
    EXPECT_EQ(valueOf(rows, "HEART"), "avg 141 · max 178 bpm");
    EXPECT_EQ(valueOf(rows, "CADENCE"), "avg 88 rpm");
}

TEST(PushSummary, AWorkoutRestoredWithoutSomeSecondsSaysSoLast) {
    // Zero lost seconds adds no row, just as leaving the argument out does in the tests above.
    EXPECT_EQ(labels(pushSummaryRows(payload(), std::nullopt, 0)).filter("LOST"), QStringList{});
    const auto rows = pushSummaryRows(payload(), std::nullopt, 20);
    EXPECT_EQ(labels(rows).back(), "LOST");
    EXPECT_EQ(valueOf(rows, "LOST"), "20 s could not be read");
}

TEST(PushSummary, FtpTextRoundsHalvesAwayAndDividesTheWindowIntoWholeMinutes) {
    // Best power is rounded with halves going up: 280.5 gives 281 and 266.5 gives 267, where
    // rounding halves to even would give 280 and 266; 266.49 stays 266. The window is divided by
    // 60 and the rest dropped, so 1200 s is 20 min, while 90 s and 119 s are both 1 min.
    const struct {
        recording::FtpEstimate estimate;
        const char* text;
    } cases[] = {
        {{plan::FtpTest::TwentyMinute, 266, 280.5, 1200, 0.95}, "266 W · 95% of best 20-min power, 281 W"},
        {{plan::FtpTest::Ramp, 200, 266.5, 90, 0.75}, "200 W · 75% of best 1-min power, 267 W"},
        {{plan::FtpTest::Ramp, 200, 266.49, 119, 0.75}, "200 W · 75% of best 1-min power, 266 W"},
    };
    for (const auto& c : cases) EXPECT_EQ(ftpText(c.estimate), QString::fromUtf8(c.text));
}

TEST(PushSummary, TheTcxNameCarriesTheStartMinuteAndStaysOneFileName) {
    recording::WorkoutPushPayload p = payload();
    // From "2026-03-01T07:05:09" the name takes the date and "0705", leaving out the seconds and
    // also the colon.
    EXPECT_EQ(suggestedTcxName(p), "PedalWick 2026-03-01 0705 Indoor Ride.tcx");
    // The literal holds a single backslash. Both kinds of slash become "-" and the dots stay, so
    // the name cannot lead into another folder.
    p.name = "Ride/../..\\Run";
    EXPECT_EQ(suggestedTcxName(p), "PedalWick 2026-03-01 0705 Ride-..-..-Run.tcx");
}

TEST(Graphemes, TheLimitCountsCharactersAsTheUserSeesThem) {
    const QString flag = QStringLiteral("🇩🇪");                 // two code points, four UTF-16 units
    const QString accent = QStringLiteral("e\u0301");           // e and a combining acute
    // Each row gives a text, a limit and what is left. Three flags are 12 UTF-16 units; a limit of
    // 2 keeps two whole flags, 8 units, where counting units would cut the first one in half. A
    // limit above the length changes nothing, and 0 leaves nothing.
    const struct {
        QString text;
        int count;
        QString kept;
    } cases[] = {
        {QStringLiteral("abc"), 5, QStringLiteral("abc")},
        {QStringLiteral("abcdef"), 3, QStringLiteral("abc")},
        {flag.repeated(3), 2, flag.repeated(2)},
        {accent.repeated(4), 3, accent.repeated(3)},
        {QStringLiteral("ab") + flag, 3, QStringLiteral("ab") + flag},
        {QStringLiteral("abc"), 0, QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(leadingGraphemes(c.text, c.count), c.kept) << c.text.toStdString();
    EXPECT_EQ(leadingGraphemes(QString(2500, u'x'), 2000).size(), 2000);
}

}  // namespace
