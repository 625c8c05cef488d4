/*
 * Checks the TCX text written for a recording, from exact documents for a short ride and a short
 * run to edge cases in sport, distance and time. Small builders make the recordings, and the tests
 * either compare the whole text or search it for single elements. The last test passes generated
 * documents to the external xmllint tool, so it needs that program and the schema fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "recording/workout_recording.hpp"
#include "tcx/tcx_writer.hpp"

using recording::WorkoutMode;
using recording::WorkoutRecording;
using recording::WorkoutSample;

namespace {

// The start has a half second and an offset of 3600, yet the document begins at 22:13:20Z: the
// fraction is dropped and the offset does not move the UTC times. The samples cover a cadence
// above the cap, a heart rate below 1, zero power and a missing cadence.
std::shared_ptr<WorkoutRecording> golden_ride() {
    auto ride = WorkoutRecording::create(WorkoutMode::Biking, 1700000000.5, 3600, "r");
    ride->append({.elapsed_seconds = 1, .engine_seconds = 1, .speed_mps = 8.5, .power_watts = 180.4,
                  .heart_rate_bpm = 142.5, .cadence_rpm = 300, .engine_running = true});
    ride->append({.elapsed_seconds = 2, .engine_seconds = 2, .speed_mps = 9, .power_watts = 0, .heart_rate_bpm = 0.3,
                  .cadence_rpm = 90, .engine_running = true});
    ride->append({.elapsed_seconds = 3, .engine_seconds = 3, .speed_mps = 9.1, .power_watts = 210.5,
                  .heart_rate_bpm = 300, .engine_running = true});
    return ride;
}

// Engine seconds stay 0 throughout, and second 3 is missing so that one distance step is two
// seconds long. The middle sample has no heart rate and zero power and cadence, so its trackpoint
// shrinks to time and distance.
std::shared_ptr<WorkoutRecording> golden_run() {
    auto run = WorkoutRecording::create(WorkoutMode::Running, 1700000000, 0, "u");
    run->append({.elapsed_seconds = 1, .engine_seconds = 0, .speed_mps = 3, .heart_rate_bpm = 150, .cadence_rpm = 300,
                 .engine_running = true});
    run->append({.elapsed_seconds = 2, .engine_seconds = 0, .speed_mps = 3, .power_watts = 0, .cadence_rpm = 0,
                 .engine_running = true});
    run->append({.elapsed_seconds = 4, .engine_seconds = 0, .speed_mps = 2.5, .power_watts = 240,
                 .heart_rate_bpm = 155, .cadence_rpm = 172.5, .engine_running = true});
    return run;
}

// An hour-long recording whose metrics sweep through zeros, fractions and out-of-range values.
std::shared_ptr<WorkoutRecording> long_recording(WorkoutMode mode) {
    // The start is a tenth of a second before midnight UTC at the end of 2024, so the trackpoint
    // times cross into a new year almost at once.
    auto recording = WorkoutRecording::create(mode, 1735689599.9, 3600, "long");
    for (int t = 0; t < 3600; ++t) {
        // Runs from 0 to 96 and repeats. As 97 shares no factor with 13, 7, 11 or 5, the gaps and
        // zeros below fall on different values in each round. Heart rate then spans -0.5 to 297.1
        // and cadence reaches 316.8, past the limits the ride format allows.
        const double phase = t % 97;
        recording->append({.elapsed_seconds = t + 0.2,
                           .engine_seconds = t * 0.9,
                           .distance_meters = t * 2.5,
                           .speed_mps = (t % 13 == 0) ? std::nullopt : std::optional<double>(phase / 9.7),
                           .power_watts = (t % 7 == 0) ? std::optional<double>(0) : std::optional<double>(phase * 4.5),
                           .heart_rate_bpm = (t % 11 == 0) ? std::nullopt : std::optional<double>(phase * 3.1 - 0.5),
                           .cadence_rpm = (t % 5 == 0) ? std::optional<double>(0) : std::optional<double>(phase * 3.3),
                           .incline_percent = phase / 10 - 3,
                           .engine_running = t % 50 != 0});
    }
    return recording;
}

struct Validation {
    int status;
    std::string output;
};

// Writes the document to a temporary file, runs xmllint on it and returns the exit status with all
// it printed. A status of 0 means the document is valid.
Validation validate_against_schema(const std::string& document, const std::string& name) {
    const std::string path = testing::TempDir() + name + ".tcx";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before xmllint opens it.
    std::ofstream(path, std::ios::binary) << document;
    // Error output is merged into standard output because the pipe carries just the latter, and
    // the validator's complaints are wanted in the test message.
    const std::string command = std::string("xmllint --noout --schema '") + PEDALWICK_FIXTURES_DIR +
                                "/tcx/TrainingCenterDatabasev2.xsd' '" + path + "' 2>&1";
    // The status stays -1 if the pipe cannot be opened, which the caller sees as a failed
    // validation.
    Validation result{-1, ""};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
        // Waits for the command to end, after its output has been read to the end; the file can be
        // removed once this returns.
        result.status = pclose(pipe);
    }
    std::remove(path.c_str());
    return result;
}

}  // namespace

// The comparison is byte for byte, so indentation and element order count as well. Each distance
// step uses the later sample's speed: 0, then 9 * 1 = 9.00, then 9 + 9.1 * 1 = 18.10, which is
// also the lap's distance. Watts round to whole numbers, 210.5 to 211.
TEST(Tcx, GoldenRide) {
    // Cadence 300 is capped at 254; heart rates 142.5, 0.3 and 300 become 143, 1 and 255; power 0 writes no
    // extension block.
    EXPECT_EQ(golden_ride()->tcx(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">\n"
        "  <Activities>\n"
        "    <Activity Sport=\"Biking\">\n"
        "      <Id>2023-11-14T22:13:20Z</Id>\n"
        "      <Lap StartTime=\"2023-11-14T22:13:20Z\">\n"
        "        <TotalTimeSeconds>3</TotalTimeSeconds>\n"
        "        <DistanceMeters>18.10</DistanceMeters>\n"
        "        <Calories>0</Calories>\n"
        "        <Intensity>Active</Intensity>\n"
        "        <TriggerMethod>Manual</TriggerMethod>\n"
        "        <Track>\n"
        "      <Trackpoint>\n"
        "        <Time>2023-11-14T22:13:21Z</Time>\n"
        "        <DistanceMeters>0.00</DistanceMeters>\n"
        "        <HeartRateBpm><Value>143</Value></HeartRateBpm>\n"
        "        <Cadence>254</Cadence>\n"
        "        <Extensions>\n"
        "          <TPX xmlns=\"http://www.garmin.com/xmlschemas/ActivityExtension/v2\">\n"
        "            <Watts>180</Watts>\n"
        "          </TPX>\n"
        "        </Extensions>\n"
        "      </Trackpoint>\n"
        "      <Trackpoint>\n"
        "        <Time>2023-11-14T22:13:22Z</Time>\n"
        "        <DistanceMeters>9.00</DistanceMeters>\n"
        "        <HeartRateBpm><Value>1</Value></HeartRateBpm>\n"
        "        <Cadence>90</Cadence>\n"
        "      </Trackpoint>\n"
        "      <Trackpoint>\n"
        "        <Time>2023-11-14T22:13:23Z</Time>\n"
        "        <DistanceMeters>18.10</DistanceMeters>\n"
        "        <HeartRateBpm><Value>255</Value></HeartRateBpm>\n"
        "        <Extensions>\n"
        "          <TPX xmlns=\"http://www.garmin.com/xmlschemas/ActivityExtension/v2\">\n"
        "            <Watts>211</Watts>\n"
        "          </TPX>\n"
        "        </Extensions>\n"
        "      </Trackpoint>\n"
        "        </Track>\n"
        "      </Lap>\n"
        "    </Activity>\n"
        "  </Activities>\n"
        "</TrainingCenterDatabase>\n");
}

// The last step covers two seconds, so the distance goes from 3.00 to 3 + 2.5 * 2 = 8.00. Cadence
// 172.5 is written as 173, and zero power and zero cadence leave no extension block.
TEST(Tcx, GoldenRun) {
    // Distances integrate speed over whole-second steps (t 1, 2, 4); a run's cadence is written uncapped in
    // the extension; with no engine seconds the total time is the last sample's second.
    EXPECT_EQ(golden_run()->tcx(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">\n"
        "  <Activities>\n"
        "    <Activity Sport=\"Running\">\n"
        "      <Id>2023-11-14T22:13:20Z</Id>\n"
        "      <Lap StartTime=\"2023-11-14T22:13:20Z\">\n"
        "        <TotalTimeSeconds>4</TotalTimeSeconds>\n"
        "        <DistanceMeters>8.00</DistanceMeters>\n"
        "        <Calories>0</Calories>\n"
        "        <Intensity>Active</Intensity>\n"
        "        <TriggerMethod>Manual</TriggerMethod>\n"
        "        <Track>\n"
        "      <Trackpoint>\n"
        "        <Time>2023-11-14T22:13:21Z</Time>\n"
        "        <DistanceMeters>0.00</DistanceMeters>\n"
        "        <HeartRateBpm><Value>150</Value></HeartRateBpm>\n"
        "        <Extensions>\n"
        "          <TPX xmlns=\"http://www.garmin.com/xmlschemas/ActivityExtension/v2\">\n"
        "            <RunCadence>300</RunCadence>\n"
        "          </TPX>\n"
        "        </Extensions>\n"
        "      </Trackpoint>\n"
        "      <Trackpoint>\n"
        "        <Time>2023-11-14T22:13:22Z</Time>\n"
        "        <DistanceMeters>3.00</DistanceMeters>\n"
        "      </Trackpoint>\n"
        "      <Trackpoint>\n"
        "        <Time>2023-11-14T22:13:24Z</Time>\n"
        "        <DistanceMeters>8.00</DistanceMeters>\n"
        "        <HeartRateBpm><Value>155</Value></HeartRateBpm>\n"
        "        <Extensions>\n"
        "          <TPX xmlns=\"http://www.garmin.com/xmlschemas/ActivityExtension/v2\">\n"
        "            <Watts>240</Watts>\n"
        "            <RunCadence>173</RunCadence>\n"
        "          </TPX>\n"
        "        </Extensions>\n"
        "      </Trackpoint>\n"
        "        </Track>\n"
        "      </Lap>\n"
        "    </Activity>\n"
        "  </Activities>\n"
        "</TrainingCenterDatabase>\n");
}

TEST(Tcx, MockSwimWritesOtherWithoutCadence) {
    auto swim = WorkoutRecording::create(WorkoutMode::MockSwim, 1700000000, 0, "s");
    swim->append({.elapsed_seconds = 1, .power_watts = 0, .heart_rate_bpm = 120, .cadence_rpm = 40});
    swim->append({.elapsed_seconds = 2, .power_watts = 35, .heart_rate_bpm = 121, .cadence_rpm = 40});
    const std::string text = swim->tcx();
    EXPECT_NE(text.find("<Activity Sport=\"Other\">"), std::string::npos);
    // Also rules out RunCadence, since the search matches any part of the text.
    EXPECT_EQ(text.find("Cadence"), std::string::npos);
    // The first and last match are the same, so at most one Watts element exists; the next check
    // shows that it is there and belongs to the 35 W sample.
    EXPECT_EQ(text.find("<Watts>"), text.rfind("<Watts>"));
    EXPECT_NE(text.find("            <Watts>35</Watts>\n"), std::string::npos);
}

// With no samples the totals are zero and the Track element is still written, with nothing between
// its tags.
TEST(Tcx, EmptyRecordingHasAnEmptyTrack) {
    const std::string text = WorkoutRecording::create(WorkoutMode::Biking, 1700000000, 0, "e")->tcx();
    EXPECT_NE(text.find("        <TotalTimeSeconds>0</TotalTimeSeconds>\n"
                        "        <DistanceMeters>0.00</DistanceMeters>\n"),
              std::string::npos);
    EXPECT_NE(text.find("        <Track>\n        </Track>\n      </Lap>\n"), std::string::npos);
}

// The virtual variants share the sport of the real ones, and the two other types tried here, Swim
// among them, become Other.
TEST(Tcx, SportFromTheSportType) {
    const std::pair<const char*, const char*> cases[] = {
        {"Run", "Running"}, {"VirtualRun", "Running"}, {"Ride", "Biking"},
        {"VirtualRide", "Biking"}, {"Workout", "Other"}, {"Swim", "Other"},
    };
    for (const auto& [sport_type, sport] : cases) {
        recording::WorkoutPushPayload payload;
        payload.sport_type = sport_type;
        const std::string text = tcx::encode(payload, 0);
        EXPECT_NE(text.find(std::string("<Activity Sport=\"") + sport + "\">"), std::string::npos) << sport_type;
    }
}

// A step is the difference of two 64-bit seconds, which can exceed the 64-bit range, so it has to
// be taken without integer overflow. From the smallest to the largest second it is 2^64 - 1, which
// a double holds as 2^64; backwards at 0.5 m/s it gives -2^63.
TEST(Tcx, CumulativeDistanceTakesWholeSecondStepsWithoutOverflow) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    const auto distances = [](std::vector<std::pair<std::int64_t, double>> points) {
        std::vector<WorkoutSample> samples;
        for (auto [t, speed] : points) samples.push_back({.t = t, .speed_mps = speed});
        return tcx::cumulative_distance(samples);
    };
    EXPECT_EQ(distances({}), std::vector<double>{});
    EXPECT_EQ(distances({{1, 3}, {2, 3}, {4, 2.5}}), (std::vector<double>{0, 3, 8}));
    // Going from second 5 back to 3 at 2 m/s gives -2 * 2 = -4, so the total may fall.
    EXPECT_EQ(distances({{5, 1}, {3, 2}}), (std::vector<double>{0, -4}));  // neither step nor speed is clamped
    EXPECT_EQ(distances({{min, 1}, {max, 1}}), (std::vector<double>{0, 0x1p64}));
    EXPECT_EQ(distances({{max, 1}, {min, 0.5}}), (std::vector<double>{0, -0x1p63}));
}

TEST(Tcx, TimesAndDistancesStayWellFormedAtTheExtremes) {
    recording::WorkoutPushPayload payload;
    payload.sport_type = "VirtualRide";
    // The second sample's step of about 9.2e18 seconds times 1e300 exceeds the range of a double
    // and gives infinity; the third sample's NaN speed then makes the total NaN.
    payload.samples = {{.t = 0, .speed_mps = 0}, {.t = std::numeric_limits<std::int64_t>::max(), .speed_mps = 1e300},
                       {.t = 1, .speed_mps = std::numeric_limits<double>::quiet_NaN()}};
    const std::string text = tcx::encode(payload, 1000);
    EXPECT_NE(text.find("<Time>292277026596-12-04T15:30:07Z</Time>"), std::string::npos);  // start + t saturates
    // INF and NaN are the spellings XML Schema uses for doubles; the lower-case forms that printf
    // commonly gives would not match.
    EXPECT_NE(text.find("        <DistanceMeters>INF</DistanceMeters>\n"), std::string::npos);
    EXPECT_NE(text.find("        <DistanceMeters>NaN</DistanceMeters>\n"), std::string::npos);
}

// The long recordings put 3600 samples through each mode, so missing, zero and out-of-range
// metrics meet the schema in many combinations.
TEST(Tcx, GeneratedDocumentsValidateAgainstThePublishedSchema) {
    const std::pair<const char*, std::string> documents[] = {
        {"golden_ride", golden_ride()->tcx()},
        {"golden_run", golden_run()->tcx()},
        {"ride", long_recording(WorkoutMode::Biking)->tcx()},
        {"run", long_recording(WorkoutMode::Running)->tcx()},
        {"mock_swim", long_recording(WorkoutMode::MockSwim)->tcx()},
    };
    for (const auto& [name, document] : documents) {
        const Validation validation = validate_against_schema(document, name);
        EXPECT_EQ(validation.status, 0) << name << ":\n" << validation.output;
    }

    // The validator does check: a heart rate of 0 is outside the schema.
    std::string broken = golden_ride()->tcx();
    // Changes the one heart rate written as exactly 1, which comes from the 0.3 reading in the
    // golden ride. The 16 is the length of the replaced text, and the lookup fails if that sample
    // is changed.
    broken.replace(broken.find("<Value>1</Value>"), 16, "<Value>0</Value>");
    EXPECT_NE(validate_against_schema(broken, "broken").status, 0);
}
