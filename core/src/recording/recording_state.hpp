#pragma once
// The part of a workout recording that changes, kept behind the recording's mutex.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plan/ftp_test.hpp"
#include "recording/workout_sample.hpp"

namespace recording {

struct State {
    std::vector<WorkoutSample> samples;  // every appended sample, in order
    std::string note;                    // exactly as typed
    std::int64_t last_elapsed_seconds = 0;
    std::int64_t last_engine_seconds = 0;
    double last_distance_meters = 0;  // only runs keep their distance; rides and mock swims stay at 0
    std::optional<plan::FtpTest> ftp_test;
    std::size_t ftp_test_first_sample = 0;  // the test's samples start here: the ones before came before it
};

}  // namespace recording
