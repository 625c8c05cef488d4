#pragma once
// The journal of a workout recording: an append-only text that holds everything the recording holds, so that a
// workout survives the end of the process. One record per line, each a compact JSON object:
//   {"pedalwickJournal":1,"workout_id":…,"started_at":…,"utc_offset_seconds":…,"mode":"biking"}   first, once
//   {"samples":[[t,speed,power,heart_rate,cadence,incline,engine],…],"last_elapsed_seconds":…,
//    "last_engine_seconds":…,"last_distance_meters":…[,"ftp_test_first_sample":…]}                 new samples
//   {"ftp_test":"ramp"|"twentyMinute"|null}                                                         when it changes
//   {"note":…}                                                                                       when it changes
// Numbers are written as the shortest text that reads back as the same double, so the restored recording gives
// the same payload, TCX and FTP estimate; a value that is not finite is written as null and read back as NaN.
// Where an FTP test's samples start is written with the samples once it is not the first sample (a test begun
// during a ride): a samples record then also goes out when only that place moved, with no new samples in it.
// A process that ends in the middle of a write leaves a last line without its line end: that torn record is
// ignored. A complete record that does not read ends the journal there: what came before is restored.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plan/ftp_test.hpp"
#include "util/result.hpp"

namespace recording {

class WorkoutRecording;

// How much of a recording its journal holds already.
struct JournalMark {
    bool header_written = false;
    std::size_t samples_written = 0;
    std::optional<plan::FtpTest> ftp_test;
    std::size_t ftp_test_first_sample = 0;
    std::string note;
};

// The records to append to a journal that holds `mark` so that it holds all of `recording`; `mark` moves on.
// Empty when the journal is up to date.
std::string journal_records(const WorkoutRecording& recording, JournalMark& mark);

struct RestoredJournal {
    std::shared_ptr<WorkoutRecording> recording;
    std::size_t torn_bytes = 0;      // the bytes of a torn last record, ignored
    std::optional<std::string> damage;  // what was wrong with the first record that did not read, and where
};

struct JournalError {
    enum class Kind {
        Empty,       // not one complete record: the journal never held a workout
        NotAJournal  // its first record is not a journal header
    };
    Kind kind = Kind::Empty;
    std::string description;
};

// The recording a journal holds. Fails only when it holds no complete record or its first one is no header.
Result<RestoredJournal, JournalError> read_journal(std::string_view text);

}  // namespace recording
