/*
 * Checks the payload made from a recording: its exact JSON text, the thinning of samples to a
 * limit, the start dates and the description. Each test creates a recording, appends samples or
 * sets a note, and reads the payload back. Thinning affects just the list of samples, while the
 * summary is computed from all of them. The two golden texts fix field order and number format, so
 * a change to either shows up there first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "recording/workout_recording.hpp"

using recording::SampleInput;
using recording::WorkoutMode;
using recording::WorkoutRecording;

namespace {

// Seconds run from 0 to count - 1, so a sample's t equals its index and the thinning test can read
// kept indexes directly from t.
std::shared_ptr<WorkoutRecording> seconds_recording(int count) {
    auto recording = WorkoutRecording::create(WorkoutMode::Biking, 1700000000.0, 0, "id");
    for (int t = 0; t < count; ++t) {
        recording->append({.elapsed_seconds = double(t), .engine_seconds = double(t), .engine_running = true});
    }
    return recording;
}

}  // namespace

TEST(WorkoutPayload, GoldenTextOfAThinnedRun) {
    auto recording = WorkoutRecording::create(WorkoutMode::Running, 1700000000.75, -18000,
                                              "0f8e2c4a-5b1d-4c3e-9a7f-2d6b8e1c3a5f");
    // Blanks and the line break at the ends are trimmed from the description; the tab inside stays
    // and is escaped in the JSON, as are the quotes.
    recording->set_note("  Felt strong: \"tempo\"\tday \xE2\x9C\x93\n");
    recording->append({.elapsed_seconds = 0.4, .engine_seconds = 0, .distance_meters = 0, .speed_mps = 2.5,
                       .heart_rate_bpm = 120, .cadence_rpm = 160, .incline_percent = 1, .engine_running = true});
    recording->append({.elapsed_seconds = 1.0, .engine_seconds = 1, .distance_meters = 2.6, .speed_mps = 2.75,
                       .heart_rate_bpm = 121.5, .cadence_rpm = 162, .incline_percent = 1.5, .engine_running = true});
    // With the engine stopped this sample stays out of the averages: speed is (2.5 + 2.75 + 3.25 +
    // 3.5) / 4 = 3.0, and incline is 2 / 4 = 0.5. It still counts in sampleCount.
    recording->append({.elapsed_seconds = 2.0, .engine_seconds = 1, .distance_meters = 2.6, .engine_running = false});
    // The one sample with power. The average is 250 and not 250 / 4 = 62.5, so samples without a
    // power reading do not lower it.
    recording->append({.elapsed_seconds = 3.0, .engine_seconds = 2, .distance_meters = 5.7, .speed_mps = 3.25,
                       .power_watts = 250, .heart_rate_bpm = 130, .cadence_rpm = 170, .incline_percent = 0,
                       .engine_running = true});
    // Shows the rounding: 3.5 engine seconds become a moving time of 4, 4.49 elapsed seconds
    // become 4, and 12.345 m becomes 12.3. The heart rate average, 502.5 / 4 = 125.625, is given
    // as 125.63.
    recording->append({.elapsed_seconds = 4.49, .engine_seconds = 3.5, .distance_meters = 12.345, .speed_mps = 3.5,
                       .heart_rate_bpm = 131, .cadence_rpm = 171, .incline_percent = -0.5, .engine_running = true});

    // Five samples within a limit of three: step 3 keeps t 0 and 3, then the last second, t 4.
    EXPECT_EQ(recording::workout_payload_json(recording->payload_with_limit(3)),
              R"({"workout_id":"0f8e2c4a-5b1d-4c3e-9a7f-2d6b8e1c3a5f","source":"pedalwick","name":"Treadmill run",)"
              R"("sport_type":"Run","start_date_local":"2023-11-14T17:13:20","start_date_utc":"2023-11-14T22:13:20Z",)"
              R"("elapsed_time":4,"moving_time":4,"distance":12.3,"trainer":true,)"
              "\"description\":\"Felt strong: \\\"tempo\\\"\\tday \xE2\x9C\x93\","
              R"("summary":{"mode":"running","elapsedSeconds":4,"engineSeconds":4,"distanceMeters":12.3,)"
              R"("avgSpeedMps":3.0,"maxSpeedMps":3.5,"avgPowerWatts":250.0,"maxPowerWatts":250.0,)"
              R"("avgHeartRateBpm":125.63,"maxHeartRateBpm":131.0,"avgCadenceRpm":165.75,"avgInclinePercent":0.5,)"
              R"("sampleCount":5},"samples":[)"
              R"({"t":0,"speedMps":2.5,"powerWatts":0.0,"heartRateBpm":120.0,"cadenceRpm":160.0,"inclinePercent":1.0,)"
              R"("engine":true},)"
              R"({"t":3,"speedMps":3.25,"powerWatts":250.0,"heartRateBpm":130.0,"cadenceRpm":170.0,"inclinePercent":0.0,)"
              R"("engine":true},)"
              R"({"t":4,"speedMps":3.5,"powerWatts":0.0,"heartRateBpm":131.0,"cadenceRpm":171.0,)"
              R"("inclinePercent":-0.5,"engine":true}]})");
}

TEST(WorkoutPayload, GoldenTextOfAnEmptyMockSwim) {
    // With no samples there is nothing to divide by, and the averages must come out as 0.0. A note
    // of blanks gives an empty description, but the field stays in the text.
    auto recording = WorkoutRecording::create(WorkoutMode::MockSwim, 0.0, 3600, "e");
    recording->set_note("   ");
    EXPECT_EQ(recording::workout_payload_json(recording->payload()),
              R"({"workout_id":"e","source":"pedalwick","name":"Mock swim","sport_type":"Workout",)"
              R"("start_date_local":"1970-01-01T01:00:00","start_date_utc":"1970-01-01T00:00:00Z",)"
              R"("elapsed_time":0,"moving_time":0,"distance":0.0,"trainer":true,"description":"",)"
              R"("summary":{"mode":"mock_swim","elapsedSeconds":0,"engineSeconds":0,"distanceMeters":0.0,)"
              R"("avgSpeedMps":0.0,"maxSpeedMps":0.0,"avgPowerWatts":0.0,"maxPowerWatts":0.0,"avgHeartRateBpm":0.0,)"
              R"("maxHeartRateBpm":0.0,"avgCadenceRpm":0.0,"avgInclinePercent":0.0,"sampleCount":0},"samples":[]})");
}

TEST(WorkoutPayload, ThinningKeepsAnEvenSubsetEndingWithTheLastSecond) {
    struct Case {
        int count;
        std::size_t limit;
        std::size_t kept;
        std::int64_t second_t;  // t of the second kept sample
        std::int64_t before_last_t;
    };
    // The step is ceil(count / (limit - 1)), which reserves one place for the last sample.
    // Dividing by the limit itself would give step 2 for 2400 samples: 1200 kept plus the appended
    // last one, 1201 in all and over the limit.
    const Case cases[] = {
        {1200, 1200, 1200, 1, 1198},
        {1201, 1200, 601, 2, 1198},   // index 1200 is the last sample: nothing appended
        {2400, 1200, 801, 3, 2397},   // step ceil(2400 / 1199) = 3, then the last sample
        {3600, 1200, 901, 4, 3596},
        {21600, 1200, 1138, 19, 21584},  // step 19: 1137 samples plus the last
        {5, 1, 5, 1, 3},              // a limit below 2 keeps everything
        {5, 0, 5, 1, 3},
        {5, 2, 2, 4, 0},              // step 5: the first sample, then the last
    };
    for (const auto& c : cases) {
        const auto samples = seconds_recording(c.count)->payload_with_limit(c.limit).samples;
        ASSERT_EQ(samples.size(), c.kept) << c.count << " / " << c.limit;
        EXPECT_EQ(samples.front().t, 0);
        // Each row keeps at least two samples, so this index and size() - 2 exist. With exactly
        // two kept, they are the last and the first sample.
        EXPECT_EQ(samples[1].t, c.second_t) << c.count;
        EXPECT_EQ(samples[samples.size() - 2].t, c.before_last_t) << c.count;
        EXPECT_EQ(samples.back().t, c.count - 1) << c.count;
    }
    // Without an argument, payload() thins 3600 samples just as a limit of 1200 does in the table,
    // while the summary still reports all 3600.
    EXPECT_EQ(seconds_recording(3600)->payload().samples.size(), 901u);
    EXPECT_EQ(seconds_recording(3600)->payload().summary.sample_count, 3600);
}

TEST(WorkoutPayload, LastSecondIsComparedByItsTime) {
    // The kept sample at index 3 already has the last sample's second: nothing is appended.
    auto recording = WorkoutRecording::create(WorkoutMode::Biking, 0, 0, "id");
    // Both samples at 4.0 are stored, so five samples with a limit of 3 give step 3 and keep
    // indexes 0 and 3. Comparing indexes would append index 4 and list t = 4 twice.
    for (double t : {0.0, 1.0, 2.0, 4.0, 4.0}) recording->append({.elapsed_seconds = t});
    const auto samples = recording->payload_with_limit(3).samples;
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[1].t, 4);
}

TEST(WorkoutPayload, StartDatesSaturateInsteadOfOverflowing) {
    struct Case {
        double started_at;
        std::int32_t offset;
        const char* local;
        const char* utc;
    };
    // Fractions round down, so -0.5 becomes -1, the last second of 1969. NaN counts as 0, to which
    // the offset still applies. Values beyond int64 stop at its limits, and so does adding the
    // offset there, which is why local and UTC show the same time in the last two rows.
    const Case cases[] = {
        {1700000000.999, 3600, "2023-11-14T23:13:20", "2023-11-14T22:13:20Z"},
        {-0.5, 0, "1969-12-31T23:59:59", "1969-12-31T23:59:59Z"},
        {std::numeric_limits<double>::quiet_NaN(), -3600, "1969-12-31T23:00:00", "1970-01-01T00:00:00Z"},
        {1e300, std::numeric_limits<std::int32_t>::max(), "292277026596-12-04T15:30:07",
         "292277026596-12-04T15:30:07Z"},
        {-1e300, std::numeric_limits<std::int32_t>::min(), "-292277022657-01-27T08:29:52",
         "-292277022657-01-27T08:29:52Z"},
    };
    for (const auto& c : cases) {
        const auto payload = WorkoutRecording::create(WorkoutMode::Biking, c.started_at, c.offset, "id")->payload();
        EXPECT_EQ(payload.start_date_local, c.local) << c.started_at;
        EXPECT_EQ(payload.start_date_utc, c.utc) << c.started_at;
    }
}

TEST(WorkoutPayload, DescriptionIsTheNoteTrimmedOfUnicodeWhiteSpace) {
    struct Case {
        const char* note;
        const char* description;
    };
    // The fourth row has an ideographic space (U+3000) in front and a no-break space (U+00A0)
    // behind, which a trim of ASCII blanks would leave. Line breaks inside the text are kept.
    const Case cases[] = {
        {"  Felt strong\n", "Felt strong"},
        {"   ", ""},
        {"", ""},
        {"\xE3\x80\x80" "Leg day\xC2\xA0", "Leg day"},
        {"two\n\nlines", "two\n\nlines"},
    };
    for (const auto& c : cases) {
        auto recording = WorkoutRecording::create(WorkoutMode::Running, 0, 0, "id");
        recording->set_note(c.note);
        EXPECT_EQ(recording->payload().description, c.description);
        // Trimming happens when the payload is made; the recording keeps the note exactly as it
        // was set.
        EXPECT_EQ(recording->note(), c.note);
    }
}
