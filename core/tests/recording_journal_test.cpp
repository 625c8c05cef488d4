/*
 * Builds recordings step by step, collects the journal text written along the way, and checks that
 * read_journal makes the same recording from it. Records are lines, so the damage tests split a
 * journal at its line ends, swap, cut or repeat lines, join them again and read the result. What
 * comes back is compared through payload, TCX and FTP estimate, or through the counts of skipped
 * records and lost seconds. The positions used in those tests depend on how often the builders
 * write, so a change to a builder's write steps also changes the expected numbers further down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "recording/workout_journal.hpp"
#include "recording/workout_payload.hpp"
#include "recording/workout_recording.hpp"

using recording::JournalError;
using recording::JournalMark;
using recording::SampleInput;
using recording::WorkoutMode;
using recording::WorkoutRecording;

namespace {

using Recording = std::shared_ptr<WorkoutRecording>;

// A recording made step by step, its journal written after every step, as the application writes it.
struct Journaled {
    Recording recording;
    std::string journal;
    // Belongs to this one recording and this one text: journal_records uses it to tell what is
    // already written. A fresh mark with the same recording would bring the header and all samples
    // again.
    JournalMark mark;

    void write() { journal += recording::journal_records(*recording, mark); }
};

Journaled ramp_ride() {
    Journaled j{WorkoutRecording::create(WorkoutMode::Biking, 1765870000.25, 3600, "a1b2c3d4-0000-4000-8000-000000000001"), {}, {}};
    j.write();
    // Set after the header is written but before the first sample, so the write at t = 10 puts out
    // samples 1-10 and then the FTP test, as records 2 and 3.
    j.recording->set_ftp_test(plan::FtpTest::Ramp);
    for (int t = 1; t <= 75; ++t) {
        j.recording->append({.elapsed_seconds = t + 0.013, .engine_seconds = t * 0.97, .distance_meters = t * 8.1,
                             .speed_mps = 8.1, .power_watts = 150.0 + t * 1.7, .heart_rate_bpm = 120.0 + t * 0.3,
                             .cadence_rpm = 88.5, .engine_running = t % 9 != 0});
        if (t % 10 == 0) j.write();
    }
    // Samples 71-75 come after the last multiple of ten; without this write they would stay out of
    // the journal.
    j.write();
    return j;
}

Journaled run_with_note() {
    Journaled j{WorkoutRecording::create(WorkoutMode::Running, 1765870123.9, -18000, "run-id"), {}, {}};
    for (int t = 1; t <= 12; ++t) {
        j.recording->append({.elapsed_seconds = static_cast<double>(t), .engine_seconds = static_cast<double>(t),
                             .distance_meters = t * 2.7777777777777777, .speed_mps = 2.7777777777777777,
                             .incline_percent = -1.5, .engine_running = true});
        // The first write happens at t = 5, so header and samples 1-5 arrive together, unlike in
        // ramp_ride. Samples 11 and 12 wait for the write after the note.
        if (t % 5 == 0) j.write();
    }
    // Quotes, a line break and non-ASCII text must survive in a format where a line end closes a
    // record. The outer blanks count too, since expect_same compares the note untrimmed.
    j.recording->set_note("  Hill \"repeats\"\n\u00e9t\u00e9 \u2014 done  ");
    j.write();
    j.recording->set_ftp_test(plan::FtpTest::TwentyMinute);
    j.recording->set_ftp_test(std::nullopt);  // a plan left again: back to none
    j.write();
    return j;
}

// A ride, then a ramp test in the same workout: where the test's samples start is journaled, also when it
// comes without new samples.
Journaled ride_then_ramp() {
    Journaled j{WorkoutRecording::create(WorkoutMode::Biking, 1765870000.5, 0, "ride-then-ramp"), {}, {}};
    const auto ride = [&j](int from, int to, double watts) {
        for (int t = from; t <= to; ++t) {
            j.recording->append({.elapsed_seconds = static_cast<double>(t), .engine_seconds = static_cast<double>(t),
                                 .power_watts = watts, .engine_running = true});
            if (t % 10 == 0) j.write();
        }
        j.write();
    };
    ride(1, 70, 300);
    // The second argument is the index of the test's first sample. Seventy samples exist here, so
    // it is 70, the index that t = 71 takes when the next ride begins.
    j.recording->set_ftp_test(plan::FtpTest::Ramp, j.recording->sample_count());
    j.write();
    ride(71, 140, 200);
    return j;
}

Journaled swim_with_odd_values() {
    Journaled j{WorkoutRecording::create(WorkoutMode::MockSwim, 1e9, 0, "swim"), {}, {}};
    // JSON has no NaN, so this reading cannot be written as a plain number. The next sample adds a
    // very large and a very small value, which need an exponent or many digits.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    j.recording->append({.elapsed_seconds = 0.4, .heart_rate_bpm = nan, .engine_running = false});
    j.recording->append({.elapsed_seconds = 1.6, .engine_seconds = 1e16, .heart_rate_bpm = 1.5e-7, .engine_running = true});
    j.write();
    return j;
}

void expect_same(const WorkoutRecording& restored, const WorkoutRecording& original) {
    EXPECT_EQ(restored.workout_id(), original.workout_id());
    EXPECT_EQ(restored.mode(), original.mode());
    EXPECT_EQ(restored.started_at(), original.started_at());
    EXPECT_EQ(restored.utc_offset_seconds(), original.utc_offset_seconds());
    EXPECT_EQ(restored.note(), original.note());
    // Comparing the finished texts covers the summary as well as the samples, so totals and
    // averages must also come out of the journal unchanged.
    EXPECT_EQ(recording::workout_payload_json(restored.payload()), recording::workout_payload_json(original.payload()));
    EXPECT_EQ(restored.tcx(), original.tcx());
    EXPECT_EQ(restored.ftp_estimate(), original.ftp_estimate());
}

}  // namespace

TEST(WorkoutJournal, RestoresTheSamePayloadTcxAndFtpEstimate) {
    const struct {
        const char* name;
        std::function<Journaled()> make;
    } cases[] = {{"ramp ride", ramp_ride},
                 {"run with a note", run_with_note},
                 {"ride, then a ramp test", ride_then_ramp},
                 {"odd values", swim_with_odd_values}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Journaled j = c.make();
        const auto restored = recording::read_journal(j.journal);
        ASSERT_TRUE(restored.ok()) << restored.error().description;
        EXPECT_EQ(restored->torn_bytes, 0u);
        EXPECT_FALSE(restored->damage);
        expect_same(*restored->recording, *j.recording);
    }
    EXPECT_TRUE(ramp_ride().recording->ftp_estimate()) << "the ride is a complete ramp minute";
    // The ride holds 300 W for 70 seconds and the test 200 W. An estimate that ignored the test's
    // start would find 300, so 200 shows that the start index was restored or kept. ASSERT stops
    // the test before an empty estimate is dereferenced.
    ASSERT_TRUE(ride_then_ramp().recording->ftp_estimate());
    EXPECT_EQ(ride_then_ramp().recording->ftp_estimate()->best_watts, 200) << "the ride before the test is left out";
}

TEST(WorkoutJournal, WritesOnlyWhatChangedSinceTheLastWrite) {
    Journaled j = run_with_note();
    const std::string before = j.journal;
    j.write();
    EXPECT_EQ(j.journal, before) << "nothing new, nothing written";
    j.recording->append({.elapsed_seconds = 13, .engine_seconds = 13, .engine_running = true});
    // Calls journal_records directly with the same mark, so the result is just the new text and
    // not the whole journal. A sample is an array beginning with its second, which is why "[12,"
    // and "[13," identify samples.
    const std::string added = recording::journal_records(*j.recording, j.mark);
    EXPECT_EQ(added.find("pedalwickJournal"), std::string::npos) << "the header is written once";
    EXPECT_EQ(added.find("[12,"), std::string::npos) << "samples already written are not written again";
    EXPECT_NE(added.find("[13,"), std::string::npos);
    EXPECT_EQ(added.back(), '\n');
}

// A process that ends in the middle of a write leaves part of its last record: everything before it stays.
TEST(WorkoutJournal, ATornLastRecordIsIgnored) {
    Journaled j = ramp_ride();
    const std::string complete = j.journal;
    j.recording->append({.elapsed_seconds = 76, .engine_seconds = 76, .power_watts = 400, .engine_running = true});
    j.write();
    const std::string last = j.journal.substr(complete.size());
    // The last cut leaves out nothing but the line end. The record's JSON is then whole, yet it
    // still counts as torn: a record is valid only once its line end is written.
    for (std::size_t cut : {std::size_t{1}, last.size() / 2, last.size() - 1}) {
        SCOPED_TRACE(cut);
        const auto restored = recording::read_journal(complete + last.substr(0, cut));
        ASSERT_TRUE(restored.ok());
        EXPECT_EQ(restored->torn_bytes, cut);
        EXPECT_FALSE(restored->damage);
        // The limit is far above 75, so no sample is thinned out and the size is the true count.
        EXPECT_EQ(restored->recording->payload_with_limit(1000).samples.size(), 75u);
        expect_same(*restored->recording, *ramp_ride().recording);
    }
    // Without a line end the zero bytes count as one torn tail of 512 bytes, not as a damaged
    // record.
    const auto zeros = recording::read_journal(complete + std::string(512, '\0'));  // blocks never written
    ASSERT_TRUE(zeros.ok());
    EXPECT_EQ(zeros->torn_bytes, 512u);
}

// The lines of a journal, each with its line end.
std::vector<std::string> lines_of(const std::string& journal) {
    std::vector<std::string> lines;
    // The text must end with a line end, as a written journal does. Each round then finds one and
    // moves past it; without it find returns npos, end + 1 wraps to 0 and the loop starts over.
    for (std::size_t at = 0; at < journal.size();) {
        const std::size_t end = journal.find('\n', at);
        lines.push_back(journal.substr(at, end - at + 1));
        at = end + 1;
    }
    return lines;
}

// Reverses lines_of. It adds no separators, so a replacement line must bring its own line end
// unless it is meant to run into the next one.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line;
    return out;
}

// A record that does not read (a write torn and glued to the next one, bytes the disk lost) is skipped, and the
// intact records after it are read: only the seconds of damaged sample records are missing, and how many.
TEST(WorkoutJournal, ADamagedRecordIsSkippedAndTheRecordsAfterItAreRead) {
    const Journaled j = ramp_ride();
    // 1 header, 2 samples 1-10, 3 ftp test, 4 samples 11-20, 5 samples 21-30, ... 10 samples 71-75
    const std::vector<std::string> lines = lines_of(j.journal);
    // The cases below pick records by index, and lines[n] is record n + 1. If the builder wrote a
    // different number of records, they would damage the wrong ones.
    ASSERT_EQ(lines.size(), 10u);
    // Half of the record with samples 21-30, without its line end. Put before lines[5] it forms
    // one unreadable line, so samples 31-40 go with it: 20 seconds lost, one record skipped, 55
    // samples left.
    const std::string torn_samples = lines[4].substr(0, lines[4].size() / 2);
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::size_t samples;
        // Counts seconds absent before a sample that was read. With 11-20 and 51-60 gone it is 20,
        // and with 1-10 gone it is 10. Losing the final record gives 0, because no later sample
        // shows a gap; junk inserted between intact records also gives 0.
        std::int64_t lost_seconds;
        std::size_t skipped;
        // The start of the message, which names the first damaged record even when two are
        // skipped. A number and a colon stand for a line that is not JSON; "is not a journal
        // record" stands for valid JSON with unexpected content.
        const char* damage;
    } cases[] = {
        {"a line of no JSON", {lines[0], lines[1], lines[2], "{\"samples\":[[1,2]]\n", lines[3], lines[4], lines[5], lines[6], lines[7], lines[8], lines[9]},
         75, 0, 1, "record 4: "},
        {"a sample of the wrong shape",
         {lines[0], lines[1], lines[2],
          "{\"samples\":[[1,0,0,0,0,0,1]],\"last_elapsed_seconds\":1,\"last_engine_seconds\":1,\"last_distance_meters\":0}\n",
          lines[3], lines[4], lines[5], lines[6], lines[7], lines[8], lines[9]},
         75, 0, 1, "record 4 is not a journal record"},
        {"an unknown FTP test", {lines[0], lines[1], lines[2], "{\"ftp_test\":\"hour\"}\n", lines[3], lines[4], lines[5], lines[6], lines[7], lines[8], lines[9]},
         75, 0, 1, "record 4 is not a journal record"},
        {"a note that is no text", {lines[0], lines[1], lines[2], "{\"note\":1}\n", lines[3], lines[4], lines[5], lines[6], lines[7], lines[8], lines[9]},
         75, 0, 1, "record 4 is not a journal record"},
        {"an unknown record", {lines[0], lines[1], lines[2], "{\"lap\":1}\n", "[]\n", lines[3], lines[4], lines[5], lines[6], lines[7], lines[8], lines[9]},
         75, 0, 2, "record 4 is not a journal record"},
        {"a torn write glued to the next record", {lines[0], lines[1], lines[2], lines[3], torn_samples + lines[5], lines[6], lines[7], lines[8], lines[9]},
         55, 20, 1, "record 5: "},
        {"the first samples lost", {lines[0], std::string(lines[1].size() - 1, '\0') + "\n", lines[2], lines[3], lines[4], lines[5], lines[6], lines[7], lines[8], lines[9]},
         65, 10, 1, "record 2: "},
        {"two records lost apart", {lines[0], lines[1], lines[2], "x\n", lines[4], lines[5], lines[6], "x\n", lines[8], lines[9]},
         55, 20, 2, "record 4: "},
        {"a damaged last record", {lines[0], lines[1], lines[2], lines[3], lines[4], lines[5], lines[6], lines[7], lines[8], "}\n"},
         70, 0, 1, "record 10: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto restored = recording::read_journal(joined(c.lines));
        ASSERT_TRUE(restored.ok());
        ASSERT_TRUE(restored->damage);
        // rfind from position 0 can match only at the start, so this is a prefix test. The text
        // after the colon is left unchecked.
        EXPECT_EQ(restored->damage->rfind(c.damage, 0), 0u) << *restored->damage;
        EXPECT_EQ(restored->skipped_records, c.skipped);
        EXPECT_EQ(restored->lost_seconds, c.lost_seconds);
        const auto samples = restored->recording->payload_with_limit(1000).samples;
        EXPECT_EQ(samples.size(), c.samples);
        // Holds for all cases but the last, whose final record is replaced, so its samples end at
        // 70.
        if (c.lines.back() == lines.back()) {
            EXPECT_EQ(samples.back().t, 75) << "the records after the damage are read";
        }
        EXPECT_EQ(restored->recording->state_from(0).ftp_test, plan::FtpTest::Ramp) << "the FTP test record is kept";
    }
}

// An FTP test begun during a ride measures from its own first sample, also when records before or after that
// sample are lost.
TEST(WorkoutJournal, ATestBegunDuringARideStartsAtItsOwnSamplePastADamagedRecord) {
    const Journaled j = ride_then_ramp();
    const std::vector<std::string> lines = lines_of(j.journal);
    const auto damaged = [&lines](std::size_t holding_t) {
        std::vector<std::string> out = lines;
        for (std::string& line : out) {
            // The bracket and the comma pin the whole number: "[25," does not match a sample at t
            // = 125. The entire record is replaced by one bad line, so ten samples go at once.
            if (line.find("[" + std::to_string(holding_t) + ",") != std::string::npos) line = "x\n";
        }
        return joined(out);
    };
    // 25 lies in the ride before the test and 95 inside the test. Losing 21-30 moves the sample at
    // t = 71 from index 70 to index 60, so a start index taken over unchanged would point at t =
    // 81.
    for (const std::size_t lost_t : {25u, 95u}) {
        SCOPED_TRACE(lost_t);
        const auto restored = recording::read_journal(damaged(lost_t));
        ASSERT_TRUE(restored.ok());
        EXPECT_EQ(restored->lost_seconds, 10);
        const recording::State state = restored->recording->state_from(0);
        ASSERT_LT(state.ftp_test_first_sample, state.samples.size());
        EXPECT_EQ(state.samples[state.ftp_test_first_sample].t, 71) << "the test's first sample";
    }
}

// A write that failed and could not be taken back leaves its bytes on a line of their own; the application
// writes the same records again once writing works. Nothing is lost and no second counts twice.
TEST(WorkoutJournal, RecordsWrittenAgainAfterAFailedWriteCountOnce) {
    const Journaled j = ramp_ride();
    const std::vector<std::string> lines = lines_of(j.journal);
    const struct {
        const char* what;
        std::vector<std::string> lines;
    } cases[] = {
        {"a torn sample record on its own line",
         {lines[0], lines[1], lines[2], lines[3].substr(0, 30) + "\n", lines[3], lines[4], lines[5], lines[6], lines[7], lines[8], lines[9]}},
        {"a whole sample record, then the torn rest of its write",
         {lines[0], lines[1], lines[2], lines[3], lines[4].substr(0, 9) + "\n", lines[3], lines[4], lines[5], lines[6], lines[7], lines[8], lines[9]}},
        {"a torn header before the header written again",
         {lines[0].substr(0, 40) + "\n", lines[0], lines[1], lines[2], lines[3], lines[4], lines[5], lines[6], lines[7], lines[8], lines[9]}},
        {"the header written again", {lines[0], lines[0], lines[1], lines[2], lines[3], lines[4], lines[5], lines[6], lines[7], lines[8], lines[9]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto restored = recording::read_journal(joined(c.lines));
        ASSERT_TRUE(restored.ok()) << restored.error().description;
        // Zero lost seconds and equality with the original are the whole demand; whether the
        // broken line is reported as damage is not checked here.
        EXPECT_EQ(restored->lost_seconds, 0);
        expect_same(*restored->recording, *j.recording);
    }
}

TEST(WorkoutJournal, TextWithoutAHeaderIsNoJournal) {
    const std::string header = ramp_ride().journal.substr(0, ramp_ride().journal.find('\n') + 1);
    const struct {
        std::string text;
        // Empty means that the text could be a header cut short, as when the process ends during
        // the first write. NotAJournal means that it cannot become a valid header however it goes
        // on, or that its complete lines hold none. So a cut header is Empty at any length, while
        // "mode":"row is refused before its line end because no mode begins that way. The offset
        // 4294967296 is 2^32, which would turn into 0 if narrowed to 32 bits, so its range must be
        // checked first.
        JournalError::Kind kind;
    } cases[] = {
        {"", JournalError::Kind::Empty},
        {header.substr(0, 1), JournalError::Kind::Empty},
        {header.substr(0, 20), JournalError::Kind::Empty},
        {header.substr(0, header.size() - 1), JournalError::Kind::Empty},
        {std::string(5000, 'q'), JournalError::Kind::NotAJournal},
        {header.substr(0, 60) + "\x01\xfe\x99", JournalError::Kind::NotAJournal},
        {"{\"pedalwickJournal\":1,\"workout_id\":\"x\",\"started_at\":1x", JournalError::Kind::NotAJournal},
        {"{\"pedalwickJournal\":1,\"workout_id\":\"x\",\"started_at\":1,\"utc_offset_seconds\":0,\"mode\":\"row", JournalError::Kind::NotAJournal},
        {"{\"pedalwickJournal\":2", JournalError::Kind::NotAJournal},
        {"\n", JournalError::Kind::NotAJournal},
        {"{\"note\":\"x\"}\n", JournalError::Kind::NotAJournal},
        {"{\"pedalwickJournal\":2,\"workout_id\":\"x\",\"started_at\":0,\"utc_offset_seconds\":0,\"mode\":\"biking\"}\n",
         JournalError::Kind::NotAJournal},
        {"{\"pedalwickJournal\":1,\"workout_id\":\"x\",\"started_at\":0,\"utc_offset_seconds\":0,\"mode\":\"rowing\"}\n",
         JournalError::Kind::NotAJournal},
        {"{\"pedalwickJournal\":1,\"workout_id\":\"x\",\"started_at\":0,\"utc_offset_seconds\":4294967296,\"mode\":\"biking\"}\n",
         JournalError::Kind::NotAJournal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto restored = recording::read_journal(c.text);
        ASSERT_FALSE(restored.ok());
        EXPECT_EQ(restored.error().kind, c.kind);
    }
    // The line end makes the difference: the same header without it is Empty in the table above,
    // and with it reads as a recording that has no samples.
    const auto only_header = recording::read_journal(header);
    ASSERT_TRUE(only_header.ok());
    EXPECT_TRUE(only_header->recording->is_empty());
}
