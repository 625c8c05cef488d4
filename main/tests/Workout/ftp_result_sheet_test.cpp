// The FTP result sheet's texts and its two requests.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QSignalSpy>
#include <cmath>
#include <limits>

#include "Workout/FtpResultSheet.hpp"

namespace {

// The fraction decides: 319.5 goes up to 320 and 319.4 down to 319. Values with no whole number
// still give a text: NaN becomes 0 and infinity the largest signed 64-bit integer.
TEST(FtpResultSheetTest, TheBestMinuteIsRoundedHalfAwayFromZero) {
    struct Case {
        double best;
        const char* watts;
    };
    const Case cases[] = {{319.6, "320"},
                          {319.5, "320"},
                          {319.4, "319"},
                          {0.0, "0"},
                          {std::nan(""), "0"},
                          {std::numeric_limits<double>::infinity(), "9223372036854775807"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FtpResultSheet::bestSentence(c.best),
                  QStringLiteral("75% of your best minute, ") + QString::fromUtf8(c.watts) +
                      QStringLiteral(" W. It stays in the FTP panel until you quit PedalWick."));
    }
}

TEST(FtpResultSheetTest, ShowsWhileThePromptHoldsAnEstimateAndOnlyRequests) {
    FtpResultSheet sheet;
    QSignalSpy changed(&sheet, &FtpResultSheet::estimateChanged);
    QSignalSpy stops(&sheet, &FtpResultSheet::stopRequested);
    QSignalSpy keeps(&sheet, &FtpResultSheet::keepRidingRequested);
    EXPECT_FALSE(sheet.shown());
    // The numbers agree with each other: 0.75 of 319.6 W is 239.7, shown as 240, while the
    // sentence rounds the best minute to 320.
    sheet.setEstimate(recording::FtpEstimate{plan::FtpTest::Ramp, 240, 319.6, 60, 0.75});
    EXPECT_TRUE(sheet.shown());
    EXPECT_EQ(sheet.ftpText(), QStringLiteral("240"));
    EXPECT_TRUE(sheet.bestText().contains(QStringLiteral(" 320 W.")));
    // Both buttons only emit their signal. The estimate stays, so the sheet stays shown until its
    // owner clears it.
    sheet.keepRiding();
    sheet.stop();
    EXPECT_EQ(keeps.count(), 1);
    EXPECT_EQ(stops.count(), 1);
    EXPECT_TRUE(sheet.shown());  // the main window closes it by clearing the prompt
    sheet.setEstimate(std::nullopt);
    EXPECT_FALSE(sheet.shown());
    // One change for setting the estimate and one for clearing it; the two requests add none.
    EXPECT_EQ(changed.count(), 2);
}

}  // namespace
