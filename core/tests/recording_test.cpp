/*
 * Feeds workout samples into a recording and checks what can be read back: the stored samples, the
 * note, the summary and the FTP estimate. The table tests build a fresh recording for each case,
 * append the inputs in order and compare the whole result, so a field left out of an expected
 * value must still hold its default. The estimate follows whichever test is set when it is read,
 * so some tests set it before the samples and others after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "recording/workout_recording.hpp"

using plan::FtpTest;
using recording::FtpEstimate;
using recording::SampleInput;
using recording::WorkoutMode;
using recording::WorkoutRecording;
using recording::WorkoutSummary;

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// Only the mode varies between the tests; the other arguments are fixed because no expectation
// here reads them.
std::shared_ptr<WorkoutRecording> make_recording(WorkoutMode mode) {
    return WorkoutRecording::create(mode, 1700000000.0, 0, "id");
}

// Uses one value for both clocks, so a summary built from these samples shows equal elapsed and
// engine seconds. The other metrics stay absent.
SampleInput power_second(double t, double watts, bool engine = true) {
    return SampleInput{.elapsed_seconds = t, .engine_seconds = t, .power_watts = watts, .engine_running = engine};
}

}  // namespace

TEST(WorkoutRecording, AppendStoresRoundedSecondsAndZeroForAbsentMetrics) {
    auto recording = make_recording(WorkoutMode::Running);
    EXPECT_TRUE(recording->is_empty());
    recording->append({.elapsed_seconds = 12.5, .engine_seconds = 10.4, .distance_meters = 30, .speed_mps = 2.5,
                       .heart_rate_bpm = 150, .engine_running = true});
    EXPECT_FALSE(recording->is_empty());
    recording->append({.elapsed_seconds = 12.4999});
    recording->append({.elapsed_seconds = -0.5});  // order is not enforced
    recording->append({.elapsed_seconds = nan_value});
    recording->append({.elapsed_seconds = 1e300});

    // With the largest possible limit all five samples must come back, in the order they were
    // appended.
    const auto samples = recording->payload_with_limit(std::numeric_limits<std::size_t>::max()).samples;
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_EQ(samples[0], (recording::WorkoutSample{.t = 13, .speed_mps = 2.5, .heart_rate_bpm = 150, .engine = true}));
    EXPECT_EQ(samples[1].t, 12);
    EXPECT_EQ(samples[2].t, -1);
    EXPECT_EQ(samples[3].t, 0);
    EXPECT_EQ(samples[4].t, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(samples[1], (recording::WorkoutSample{.t = 12}));
    EXPECT_EQ(recording->mode(), WorkoutMode::Running);
}

// Spaces and line breaks survive because the note is not trimmed, and the second call replaces the
// first text rather than adding to it.
TEST(WorkoutRecording, NoteIsKeptAsTypedAndReplaced) {
    auto recording = make_recording(WorkoutMode::Biking);
    EXPECT_EQ(recording->note(), "");
    recording->set_note("  first\n");
    recording->set_note(" second ");
    EXPECT_EQ(recording->note(), " second ");
}

// Two filters apply in turn. Samples with the engine running are picked, or all of them if there
// are none; then averages and maxima use just the values above zero, except incline, where zeros
// and descents count too.
TEST(WorkoutRecording, SummaryCountsEngineSecondsAndPositiveValues) {
    struct Case {
        const char* name;
        WorkoutMode mode;
        std::vector<SampleInput> inputs;
        WorkoutSummary expected;
    };
    // In the paused case the 500 W sample is left out, so the average is (100 + 300) / 2 = 200 and
    // the maximum 300. With no engine second at all, the 500 returns and the average is 900 / 3 =
    // 300. In the running case cadence gives 512 / 3 = 170.67, incline gives -1 / 3 = -0.33,
    // engine time 2.5 rounds to 3, and distance keeps one decimal, 1234.6.
    const std::vector<Case> cases = {
        {"empty recording", WorkoutMode::MockSwim, {}, {.mode = "mock_swim"}},
        {"paused second does not count",
         WorkoutMode::Biking,
         {power_second(0, 500, false), power_second(1, 100), power_second(2, 300)},
         {.mode = "biking", .elapsed_seconds = 2, .engine_seconds = 2, .avg_power_watts = 200, .max_power_watts = 300,
          .sample_count = 3}},
        {"no engine second: all count",
         WorkoutMode::Biking,
         {power_second(0, 500, false), power_second(1, 100, false), power_second(2, 300, false)},
         {.mode = "biking", .elapsed_seconds = 2, .engine_seconds = 2, .avg_power_watts = 300, .max_power_watts = 500,
          .sample_count = 3}},
        {"zeros skipped in averages, not in incline",
         WorkoutMode::Biking,
         {{.elapsed_seconds = 1, .power_watts = 0, .incline_percent = 0, .engine_running = true},
          {.elapsed_seconds = 2, .power_watts = 0, .incline_percent = 0, .engine_running = true},
          {.elapsed_seconds = 3, .power_watts = 200, .incline_percent = 3, .engine_running = true}},
         {.mode = "biking", .elapsed_seconds = 3, .avg_power_watts = 200, .max_power_watts = 200,
          .avg_incline_percent = 1, .sample_count = 3}},
        {"two decimals, negatives and NaN skipped, descents averaged",
         WorkoutMode::Running,
         {{.elapsed_seconds = 1, .engine_seconds = 0.4, .distance_meters = 5, .speed_mps = 2, .heart_rate_bpm = nan_value,
           .cadence_rpm = 170, .incline_percent = -2, .engine_running = true},
          {.elapsed_seconds = 2, .engine_seconds = 1.5, .distance_meters = 9, .speed_mps = -1, .heart_rate_bpm = 140,
           .cadence_rpm = 171, .incline_percent = 1, .engine_running = true},
          {.elapsed_seconds = 3, .engine_seconds = 2.5, .distance_meters = 1234.56, .speed_mps = 3,
           .heart_rate_bpm = 141, .cadence_rpm = 171, .incline_percent = 0, .engine_running = true}},
         {.mode = "running", .elapsed_seconds = 3, .engine_seconds = 3, .distance_meters = 1234.6, .avg_speed_mps = 2.5,
          .max_speed_mps = 3, .avg_heart_rate_bpm = 140.5, .max_heart_rate_bpm = 141, .avg_cadence_rpm = 170.67,
          .avg_incline_percent = -0.33, .sample_count = 3}},
        {"rides keep no distance",
         WorkoutMode::Biking,
         {{.elapsed_seconds = 7, .engine_seconds = 6, .distance_meters = 1234.56}},
         {.mode = "biking", .elapsed_seconds = 7, .engine_seconds = 6, .sample_count = 1}},
    };
    for (const auto& c : cases) {
        auto recording = make_recording(c.mode);
        for (const auto& input : c.inputs) recording->append(input);
        EXPECT_EQ(recording->payload().summary, c.expected) << c.name;
    }
}

// The estimate is the best mean power over a full window times a factor: 60 seconds and 0.75 for a
// ramp, 1200 seconds and 0.95 for the twenty-minute test. Without a full window, or without power,
// there is no estimate.
TEST(WorkoutRecording, FtpEstimateFromTheBestFullWindow) {
    struct Case {
        const char* name;
        std::optional<FtpTest> test;
        std::vector<SampleInput> inputs;
        // In order: the test, the FTP in whole watts, the mean of the best window, the window
        // length in seconds and the factor. For a steady 250 W ramp that is 250 * 0.75 = 187.5,
        // rounded to 188.
        std::optional<FtpEstimate> expected;
    };
    // Covers the seconds from `from` to `from + count - 1`, so a count of 60 starting at 0 ends at
    // second 59 and just fills a minute.
    const auto seconds = [](int from, int count, double watts) {
        std::vector<SampleInput> inputs;
        for (int t = from; t < from + count; ++t) inputs.push_back(power_second(t, watts));
        return inputs;
    };
    // Joins the parts without renumbering their seconds, so each part must start where the one
    // before it stopped.
    const auto join = [](std::vector<std::vector<SampleInput>> parts) {
        std::vector<SampleInput> all;
        for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // Power equals the second, so the best minute is the last one, seconds 60 to 119, with a mean
    // of 89.5 W and an estimate of 67.125, rounded to 67.
    std::vector<SampleInput> climbing;
    for (int t = 0; t < 120; ++t) climbing.push_back(power_second(t, t));

    // A sample without power lowers the mean instead of being skipped: 59 seconds at 300 W and one
    // at 0 give 295 W, then 221. After a gap the window holds just the samples inside its 60
    // seconds, so 200 W at second 100 stands alone and the 500 W at second 0 yields nothing. In
    // the last case the times saturate at both ends of the range, and the expected 250 is the mean
    // of the last two samples.
    const std::vector<Case> cases = {
        {"ramp abandoned in its first minute", FtpTest::Ramp, seconds(0, 59, 250), std::nullopt},
        {"one full minute", FtpTest::Ramp, seconds(0, 60, 250), FtpEstimate{FtpTest::Ramp, 188, 250, 60, 0.75}},
        {"the best minute of a climb", FtpTest::Ramp, climbing, FtpEstimate{FtpTest::Ramp, 67, 89.5, 60, 0.75}},
        {"twenty minutes between easier parts", FtpTest::TwentyMinute,
         join({seconds(0, 300, 200), seconds(300, 1200, 281.4), seconds(1500, 100, 100)}),
         FtpEstimate{FtpTest::TwentyMinute, 267, 281.4, 1200, 0.95}},
        {"twenty-minute effort cut short", FtpTest::TwentyMinute, seconds(0, 1199, 300), std::nullopt},
        {"engine flag ignored, missing power is 0", FtpTest::Ramp,
         join({seconds(0, 30, 300), {{.elapsed_seconds = 30, .engine_running = false}},
               std::vector<SampleInput>(1, power_second(31, 300, false)), seconds(32, 28, 300)}),
         FtpEstimate{FtpTest::Ramp, 221, 295, 60, 0.75}},
        {"a gap leaves a one-sample window", FtpTest::Ramp, {power_second(0, 500), power_second(100, 200)},
         FtpEstimate{FtpTest::Ramp, 150, 200, 60, 0.75}},
        {"no test", std::nullopt, seconds(0, 60, 250), std::nullopt},
        {"no power", FtpTest::Ramp, seconds(0, 120, 0), std::nullopt},
        {"no samples", FtpTest::Ramp, {}, std::nullopt},
        {"seconds at both ends of the range", FtpTest::Ramp,
         {power_second(-1e300, 100), power_second(1e300, 200), power_second(-1e300, 300)},
         FtpEstimate{FtpTest::Ramp, 188, 250, 60, 0.75}},
    };
    for (const auto& c : cases) {
        auto recording = make_recording(WorkoutMode::Biking);
        recording->set_ftp_test(c.test);
        for (const auto& input : c.inputs) recording->append(input);
        EXPECT_EQ(recording->ftp_estimate(), c.expected) << c.name;
    }
}

// A test begun during a workout is measured over the samples from its first one on: a stronger minute ridden
// before it does not count, and a test with less than a full window of its own has no estimate.
TEST(WorkoutRecording, AnFtpTestIsMeasuredFromItsFirstSample) {
    auto recording = make_recording(WorkoutMode::Biking);
    for (int t = 0; t < 90; ++t) recording->append(power_second(t, 300));
    // The count before an append is the index the next sample gets, which is how a test begun now
    // would find its first sample.
    EXPECT_EQ(recording->sample_count(), 90u);
    for (int t = 90; t < 190; ++t) recording->append(power_second(t, 200));
    // Of the 190 samples, a start at 130 leaves exactly 60 and still gives 200 * 0.75 = 150, while
    // 131 leaves 59 and gives nothing. A start past the end gives no estimate either. From 0 the
    // stronger 300 W minute wins with 225.
    const struct {
        std::size_t first_sample;
        std::optional<FtpEstimate> expected;
    } cases[] = {
        {0, FtpEstimate{FtpTest::Ramp, 225, 300, 60, 0.75}},
        {90, FtpEstimate{FtpTest::Ramp, 150, 200, 60, 0.75}},
        {130, FtpEstimate{FtpTest::Ramp, 150, 200, 60, 0.75}},
        {131, std::nullopt},
        {1000, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each call replaces the earlier start on the same recording; the samples stay and need
        // not be appended again.
        recording->set_ftp_test(FtpTest::Ramp, c.first_sample);
        EXPECT_EQ(recording->ftp_estimate(), c.expected) << c.first_sample;
    }
}

TEST(WorkoutRecording, FtpTestCanBeClearedAgain) {
    auto recording = make_recording(WorkoutMode::Biking);
    for (int t = 0; t < 60; ++t) recording->append(power_second(t, 250));
    // Set without a start after all 60 samples are in, the test still reaches back to the first of
    // them.
    recording->set_ftp_test(FtpTest::Ramp);
    EXPECT_TRUE(recording->ftp_estimate().has_value());
    recording->set_ftp_test(std::nullopt);
    EXPECT_FALSE(recording->ftp_estimate().has_value());
}
