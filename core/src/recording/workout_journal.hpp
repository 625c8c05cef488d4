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
// ignored. A complete line that does not read (a failed write that could not be taken back, bytes the disk
// lost) is skipped and the lines after it are read; the seconds missing around skipped lines are counted.
// Records written again after a failed write (the header, seconds already read) count once.
#include <cstddef>
#include <cstdint>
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
    std::size_t skipped_records = 0;    // complete lines that did not read
    // The seconds between the samples read on either side of skipped lines that no record holds.
    std::int64_t lost_seconds = 0;
};

struct JournalError {
    enum class Kind {
        Empty,       // nothing, or only the beginning of a header: the journal never held a workout
        NotAJournal  // anything else without a journal header first
    };
    Kind kind = Kind::Empty;
    std::string description;
};

// The recording a journal holds. Fails only when it holds no header.
Result<RestoredJournal, JournalError> read_journal(std::string_view text);

}  // namespace recording
