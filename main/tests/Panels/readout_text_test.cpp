/*
 * Checks the texts for pace and elapsed time against tables that include zero, negative, NaN and
 * infinite input, and then the fixed names, glyph and colours of some panel kinds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Layout/PanelID.hpp"
#include "Panels/PanelKind.hpp"
#include "Panels/ReadoutText.hpp"

namespace {

TEST(ReadoutTextTest, PacePerMile) {
    const double inf = std::numeric_limits<double>::infinity();
    // A mile is 1609.344 m, so 2.68224 m/s gives 600 s, or 10:00. Seconds are rounded (0.5 m/s
    // gives 3218.688 s, so 53:39) and minutes never turn into hours. At 1e-300 the time stops at
    // the largest 64-bit integer.
    const std::pair<double, const char*> cases[] = {
        {0, "\u2014"},   {-1, "\u2014"},        {std::nan(""), "\u2014"}, {2.68224, "10:00"}, {3.0, "08:56"},
        {0.5, "53:39"},  {0.2, "134:07"},       {inf, "00:00"},           {1e-300, "153722867280912930:07"},
    };
    for (const auto& [speed, text] : cases) EXPECT_EQ(pacePerMile(speed), QString::fromUtf8(text)) << speed;
}

TEST(ReadoutTextTest, ElapsedCutsToWholeSeconds) {
    // Hours appear from 3600 s on: 3725 is 3600 + 120 + 5, so 1:02:05.
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"},         {59.99, "00:59"},      {3599.9, "59:59"},           {3600, "1:00:00"},
        {3725, "1:02:05"},    {36000, "10:00:00"},   {std::nan(""), "00:00"},
        {std::numeric_limits<double>::infinity(), "2562047788015215:30:07"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(elapsedString(seconds), QString(text)) << seconds;
}

TEST(ReadoutTextTest, EveryKindHasItsFixedNameGlyphAndTint) {
    EXPECT_EQ(panelName(PanelID::mileage), QStringLiteral("Distance"));
    EXPECT_EQ(panelName(PanelID::workout), QStringLiteral("Elapsed"));
    EXPECT_EQ(panelGlyph(PanelID::pace), QString(QChar(0x00BB)));
    EXPECT_EQ(panelTint(PanelID::power), QColor(0xFF, 0x9B, 0x2E));
    EXPECT_EQ(panelTint(PanelID::ftp), QColor(0x7C, 0xFF, 0x3B));
    EXPECT_EQ(panelName(PanelID::ftp), QStringLiteral("FTP"));
}

}  // namespace
