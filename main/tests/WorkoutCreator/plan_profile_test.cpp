// The plan profile's layout: shapes, colours by intensity, opacity, time labels and the peak label.
#include <gtest/gtest.h>

#include "WorkoutCreator/PlanProfile.hpp"

namespace {

using plan::PlanSport;
using plan::PlanStep;

// Steps of (seconds, start value, end value, erg) laid end to end.
std::vector<PlanStep> laidOut(std::initializer_list<std::tuple<double, double, double, bool>> steps) {
    std::vector<PlanStep> out;
    // Runs along with the durations: steps of 600, 1200 and 300 s start at 0, 600 and 1800. The
    // layout places shapes by these starts, so steps put together from several calls need them set
    // again.
    double start = 0.0;
    for (const auto& [seconds, from, to, erg] : steps) {
        PlanStep step;
        step.duration = seconds;
        step.start_value = from;
        step.end_value = to;
        step.erg = erg;
        step.cumulative_start = start;
        out.push_back(step);
        start += seconds;
    }
    return out;
}

// Labels of no width: each centred exactly under its time.
const ProfileLabelWidth noWidth = [](const std::string&) { return 0.0; };

std::vector<std::string> labelTexts(const ProfileLayout& layout) {
    std::vector<std::string> texts;
    for (const auto& label : layout.timeLabels) texts.push_back(label.text);
    return texts;
}

const std::vector<PlanStep> bikeTemplateSteps = laidOut({{600, 120, 180, true}, {1200, 200, 200, true}, {300, 110, 110, true}});

TEST(PlanProfileTest, LaysOutTheBikeTemplate) {
    // A canvas of 424 × 190: the plot is 400 × 152 from (12, 12), so a second is 400/2100 wide and a watt
    // 152/230 high.
    const ProfileLayout layout = PlanProfile{bikeTemplateSteps, PlanSport::Bike}.layout(424, 190, noWidth);
    ASSERT_EQ(layout.shapes.size(), 3u);
    const double bottom = 164.0;
    // The same scales as the comment above, written out by hand so that the test does not lean on
    // the code it checks. The top of the scale is 230 W and not the peak of 200, so the highest
    // shape rises 152 × 200 / 230, about 132 of the 152 points.
    const auto x = [](double t) { return 12.0 + 400.0 * t / 2100.0; };
    const auto y = [&](double v) { return bottom - 152.0 * v / 230.0; };
    const ProfileShape& warmup = layout.shapes[0];
    // The corners go from the base line at the start, up to the start value, across to the end
    // value and down at the end of the step.
    EXPECT_EQ(warmup.corners[0], (ProfilePoint{12.0, bottom}));
    EXPECT_DOUBLE_EQ(warmup.corners[1].y, y(120));
    EXPECT_DOUBLE_EQ(warmup.corners[2].x, x(600));
    EXPECT_DOUBLE_EQ(warmup.corners[2].y, y(180));  // a trapezoid: the ramp slopes
    EXPECT_DOUBLE_EQ(layout.shapes[2].corners[3].x, 412.0);

    // Shares of the peak: 180/200 = 0.9, the peak itself, 110/200 = 0.55.
    const ProfileTone tones[] = {ProfileTone::Magenta, ProfileTone::Magenta, ProfileTone::Lime};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(layout.shapes[i].tone, tones[i]) << i;
        EXPECT_EQ(layout.shapes[i].opacity, 0.85);
    }

    // The plan is 2100 s long and the labels are 300 s apart, so seven intervals make eight labels
    // with the one at zero.
    EXPECT_EQ(labelTexts(layout),
              (std::vector<std::string>{"0:00", "5:00", "10:00", "15:00", "20:00", "25:00", "30:00", "35:00"}));
    EXPECT_EQ(layout.timeLabels.front().anchor, (ProfilePoint{12.0, bottom + 9.0}));
    EXPECT_DOUBLE_EQ(layout.timeLabels.back().anchor.x, 412.0);  // the last on the right edge
    // The peak is optional, so this has to hold before the lines below dereference it.
    ASSERT_TRUE(layout.peak);
    EXPECT_EQ(layout.peak->text, "200 W PEAK");
    // Four points in from the plot's right edge at 412 and four down from its top at 12.
    EXPECT_EQ(layout.peak->anchor, (ProfilePoint{408.0, 16.0}));
}

TEST(PlanProfileTest, ColoursEachStepByItsShareOfThePeak) {
    // The last row of 100 W sets the peak, so each number of watts is also its share in percent.
    // The rows sit on both sides of each limit: Lime starts at 55, Amber at 75 and Magenta at 90,
    // with the limit itself in the higher tone.
    const struct {
        double watts;
        ProfileTone tone;
    } rows[] = {{0, ProfileTone::Cyan},    {54, ProfileTone::Cyan},  {55, ProfileTone::Lime},
                {74, ProfileTone::Lime},   {75, ProfileTone::Amber}, {89, ProfileTone::Amber},
                {90, ProfileTone::Magenta}, {99, ProfileTone::Magenta}, {100, ProfileTone::Magenta}};
    std::vector<PlanStep> steps;
    for (const auto& row : rows) steps.push_back(laidOut({{60, row.watts, row.watts, true}}).front());
    // Each step came from a call of its own and starts at 0, so without this all nine would lie on
    // top of each other.
    for (std::size_t i = 0; i < steps.size(); ++i) steps[i].cumulative_start = 60.0 * static_cast<double>(i);
    const ProfileLayout layout = PlanProfile{steps, PlanSport::Bike}.layout(600, 190, noWidth);
    ASSERT_EQ(layout.shapes.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(layout.shapes[i].tone, rows[i].tone) << rows[i].watts;
}

TEST(PlanProfileTest, DimsBikeStepsRiddenWithoutErgOnly) {
    const auto steps = laidOut({{60, 100, 100, true}, {60, 100, 100, false}});
    const ProfileLayout bike = PlanProfile{steps, PlanSport::Bike}.layout(400, 190, noWidth);
    EXPECT_EQ(bike.shapes[0].opacity, 0.85);
    EXPECT_EQ(bike.shapes[1].opacity, 0.45);
    // The very same steps as a run: the erg flag has no effect on the opacity there.
    const ProfileLayout run = PlanProfile{steps, PlanSport::Run}.layout(400, 190, noWidth);
    EXPECT_EQ(run.shapes[0].opacity, 0.85);
    EXPECT_EQ(run.shapes[1].opacity, 0.85);
}

TEST(PlanProfileTest, SpacesTimeLabelsByThePlansLength) {
    // Up to 49 intervals fit, which with the label at zero makes 50. 44100 / 900 is exactly 49,
    // while 45000 would need 50, so its interval grows to 1800. For 1e7 s, a 49th part is 204081.6
    // s and the next multiple of 900 is 900 × 227 = 204300; the last label is then 48 × 204300 s,
    // or 2724 hours. 3599.6 s is labelled like a full hour, and 100 s has room for the zero alone.
    const struct {
        double total;
        double interval;
        std::size_t labels;
        const char* last;
    } rows[] = {
        {3600, 300, 13, "1:00:00"},   {5400, 600, 10, "1:30:00"},    {7200, 600, 13, "2:00:00"},
        {9000, 900, 11, "2:30:00"},   {3599.6, 300, 13, "1:00:00"},  {100, 300, 1, "0:00"},
        {44100, 900, 50, "12:15:00"}, {45000, 1800, 26, "12:30:00"}, {1e7, 900 * 227, 49, "2724:00:00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.total);
        EXPECT_EQ(profileLabelInterval(row.total), row.interval);
        const ProfileLayout layout =
            PlanProfile{laidOut({{row.total, 100, 100, true}}), PlanSport::Bike}.layout(800, 190, noWidth);
        EXPECT_EQ(layout.timeLabels.size(), row.labels);
        EXPECT_EQ(layout.timeLabels.back().text, row.last);
    }
    // However long the plan, there are never more than 50 labels.
    for (const double total : {1e9, 1e15, 1e300}) {
        const auto layout = PlanProfile{laidOut({{total, 100, 100, true}}), PlanSport::Bike}.layout(800, 190, noWidth);
        // Both limits matter at these lengths: too small an interval would give a flood of labels,
        // and one longer than the plan would leave just the zero.
        EXPECT_LE(layout.timeLabels.size(), 50u) << total;
        EXPECT_GE(layout.timeLabels.size(), 2u) << total;
    }
}

TEST(PlanProfileTest, TimeLabelsNeverOverlapAndThinOutAsTheCanvasNarrows) {
    // A monospaced face: 6 points a character.
    const ProfileLabelWidth mono = [](const std::string& text) { return 6.0 * static_cast<double>(text.size()); };
    // The free space between neighbours, from the right edge of one to the left edge of the next,
    // as the anchor is the middle of a label. A single label gives an empty list.
    const auto gaps = [&](const ProfileLayout& layout) {
        std::vector<double> out;
        for (std::size_t i = 1; i < layout.timeLabels.size(); ++i) {
            const ProfileLabel& a = layout.timeLabels[i - 1];
            const ProfileLabel& b = layout.timeLabels[i];
            out.push_back((b.anchor.x - mono(b.text) / 2) - (a.anchor.x + mono(a.text) / 2));
        }
        return out;
    };
    // At 424 wide, "35:00" takes 30 points and would reach 427 if centred under its time at 412,
    // so it has to move left. At 200 wide the plot is 176, and 5 minutes are 300 / 2100 × 176,
    // about 25 points, less than the label's own 30; 10 minutes give 50, which is enough.
    const struct {
        double total;
        double width;
        std::vector<std::string> labels;  // empty: only counted below
    } rows[] = {
        // Room enough: the usual intervals, the last label whole inside the canvas.
        {2100, 424, {"0:00", "5:00", "10:00", "15:00", "20:00", "25:00", "30:00", "35:00"}},
        {5400, 800, {"0:00", "10:00", "20:00", "30:00", "40:00", "50:00", "1:00:00", "1:10:00", "1:20:00",
                     "1:30:00"}},
        // Too narrow for them: every second, then every fourth label.
        {2100, 200, {"0:00", "10:00", "20:00", "30:00"}},
        {5400, 400, {"0:00", "20:00", "40:00", "1:00:00", "1:20:00"}},
        {5400, 200, {"0:00", "40:00", "1:20:00"}},
        // A twelve-hour plan at the creator's widths, and a canvas too small for two labels.
        {44100, 1000, {}},
        {44100, 540, {}},
        {44100, 30, {"0:00"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.total << " s in " << row.width);
        const auto layout =
            PlanProfile{laidOut({{row.total, 100, 100, true}}), PlanSport::Bike}.layout(row.width, 190, mono);
        if (!row.labels.empty()) EXPECT_EQ(labelTexts(layout), row.labels);
        // Needed before the margins are checked, since the loops below would pass on an empty list
        // without testing anything.
        ASSERT_FALSE(layout.timeLabels.empty());
        EXPECT_LE(layout.timeLabels.size(), 50u);
        // Six points are one character of this face, so neighbouring times stay apart as words do.
        for (const double gap : gaps(layout)) EXPECT_GE(gap, 6.0);
        for (const ProfileLabel& label : layout.timeLabels) {
            EXPECT_GE(label.anchor.x - mono(label.text) / 2, std::min(4.0, row.width / 2)) << label.text;
            // A lone label is exempt from the right margin. On the canvas of 30, "0:00" is 24 wide
            // and starts at 4 or later, so it ends at 28 or later and cannot stay within 26.
            if (layout.timeLabels.size() > 1) {
                EXPECT_LE(label.anchor.x + mono(label.text) / 2, row.width - 4.0) << label.text;
            }
        }
    }
    // The narrower the canvas, the fewer the labels.
    std::size_t before = 51;
    for (const double width : {1600.0, 1000.0, 700.0, 540.0, 300.0, 120.0}) {
        const auto layout = PlanProfile{laidOut({{44100, 100, 100, true}}), PlanSport::Bike}.layout(width, 190, mono);
        // Equal counts are allowed, because a slightly narrower canvas need not cost a label. The
        // first comparison is with 51, one above the highest count there can be.
        EXPECT_LE(layout.timeLabels.size(), before) << width;
        before = layout.timeLabels.size();
    }
    // Holds the count of the narrowest canvas by now, so the labels really did thin out and did
    // not merely stay level.
    EXPECT_LT(before, 10u);
}

TEST(PlanProfileTest, NamesThePeakInWattsOrAsTheFastestPace) {
    // The peak is the higher end of the ramp, cut and not rounded: 260.9 reads 260.
    const auto bike = PlanProfile{laidOut({{60, 150, 260.9, true}}), PlanSport::Bike}.layout(400, 190, noWidth);
    EXPECT_EQ(bike.peak->text, "260 W PEAK");
    // Run values are speeds in metres per second. A mile in 450 s is 7:30, about 3.58 m/s and
    // faster than the other step's 2.5, so the highest speed is named as the shortest time per
    // mile.
    const double sevenThirty = plan::METERS_PER_MILE / 450.0;
    const auto run = PlanProfile{laidOut({{60, 2.5, 2.5, false}, {60, sevenThirty, sevenThirty, false}}), PlanSport::Run}
                         .layout(400, 190, noWidth);
    EXPECT_EQ(run.peak->text, "7:30 /MI FASTEST");
}

TEST(PlanProfileTest, DrawsNothingWithoutStepsTimeOrValues) {
    // No steps, no value above 0 and no duration: in the last two there is a step, but nothing to
    // scale its height or its width by.
    const PlanProfile empties[] = {
        {{}, PlanSport::Bike},
        {laidOut({{60, 0, 0, true}, {60, 0, 0, false}}), PlanSport::Bike},
        {laidOut({{0, 100, 100, true}}), PlanSport::Bike},
    };
    for (const PlanProfile& profile : empties) {
        const ProfileLayout layout = profile.layout(400, 190, noWidth);
        // The layout must come back empty as a whole, with no axis labels left standing under a
        // blank plot.
        EXPECT_TRUE(layout.empty());
        EXPECT_TRUE(layout.timeLabels.empty());
        EXPECT_FALSE(layout.peak);
    }
}

TEST(PlanProfileTest, DrawsARepeatBlockOncePerRound) {
    std::vector<PlanStep> steps;
    for (int round = 0; round < 3; ++round) {
        for (const auto& step : laidOut({{180, 250, 250, true}, {120, 120, 120, true}})) steps.push_back(step);
    }
    // Each round was laid out from 0, so the starts are set again. i / 2 is a whole division that
    // gives the round: step 3 is the second of round 1 and starts at 300 + 180 = 480 s.
    for (std::size_t i = 0; i < steps.size(); ++i) steps[i].cumulative_start = 300.0 * (i / 2) + (i % 2) * 180.0;
    const ProfileLayout layout = PlanProfile{steps, PlanSport::Bike}.layout(400, 190, noWidth);
    ASSERT_EQ(layout.shapes.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // 250 W is the peak itself, and 120 / 250 = 0.48 lies below the Lime limit of 0.55.
        EXPECT_EQ(layout.shapes[i].tone, i % 2 == 0 ? ProfileTone::Magenta : ProfileTone::Cyan) << i;
    }
    // An open step (ridden by feel, values 0) is a flat shape on the base line.
    auto withOpen = steps;
    withOpen[1].open = true;
    withOpen[1].start_value = withOpen[1].end_value = 0;
    const auto open = PlanProfile{withOpen, PlanSport::Bike}.layout(400, 190, noWidth);
    // Its start corner is level with the base line, so the step still has its place in the list
    // and takes up its time, but has no height.
    EXPECT_EQ(open.shapes[1].corners[1].y, open.shapes[1].corners[0].y);
}

}  // namespace
