/*
 * Turns a recording into lines of JSON that are appended as the workout goes on, and turns such
 * text back into a recording. Writing is incremental: journal_records compares a snapshot of the
 * state with the caller's JournalMark, emits a record for what differs and moves the mark. Reading
 * cuts the text at line ends, finds the header, then applies line after line to a Reading, which
 * gathers the state and the gaps left by skipped lines. At the end those gaps correct where the
 * FTP test starts, and WorkoutRecording::restore takes the result. Keys, field order and mode
 * texts must agree in both directions.
 */
#include "recording/workout_journal.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "json/strict_reader.hpp"
#include "json/writer.hpp"
#include "recording/mode_texts.hpp"
#include "recording/workout_recording.hpp"

namespace recording {
namespace {

using strict_json::Kind;
using strict_json::Value;

constexpr std::string_view HEADER_KEY = "pedalwickJournal";
// read_header refuses any other number, so raising it makes journals already on disk unreadable
// unless the reader learns both.
constexpr std::int64_t VERSION = 1;
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// The modes the reader can recognise. A mode missing here would still be written by header_record,
// but its journal would then be refused.
constexpr WorkoutMode MODES[] = {WorkoutMode::Running, WorkoutMode::Biking, WorkoutMode::MockSwim};

// Used for writing and for reading back, so both sides share one spelling. Any test other than
// Ramp comes out as "twentyMinute", so a third test needs its own text here and a place in
// read_ftp_test.
std::string_view test_text(plan::FtpTest test) { return test == plan::FtpTest::Ramp ? "ramp" : "twentyMinute"; }

// The member order is part of the format: HeaderPrefix::matches walks the same fields in the same
// order to recognise a torn header.
std::string header_record(const WorkoutRecording& recording) {
    json::Writer w;
    w.begin_object()
        .member(HEADER_KEY, VERSION)
        .member("workout_id", recording.workout_id())
        .member("started_at", recording.started_at())
        .member("utc_offset_seconds", recording.utc_offset_seconds())
        .member("mode", mode_texts(recording.mode()).summary_mode)
        .end_object();
    return std::move(w).take();
}

// `state` holds just the samples not yet journalled, while its totals and the test's first sample
// describe the whole recording. The seven values stand in the order read_sample takes them by
// index.
std::string samples_record(const State& state, bool with_first_sample) {
    json::Writer w(64 + state.samples.size() * 48);
    w.begin_object().key("samples").begin_array();
    for (const WorkoutSample& s : state.samples) {
        w.begin_array()
            .value(s.t)
            .value(s.speed_mps)
            .value(s.power_watts)
            .value(s.heart_rate_bpm)
            .value(s.cadence_rpm)
            .value(s.incline_percent)
            .value(s.engine)
            .end_array();
    }
    w.end_array()
        .member("last_elapsed_seconds", state.last_elapsed_seconds)
        .member("last_engine_seconds", state.last_engine_seconds)
        .member("last_distance_meters", state.last_distance_meters);
    if (with_first_sample) w.member("ftp_test_first_sample", state.ftp_test_first_sample);
    w.end_object();
    return std::move(w).take();
}

// Reading. Each reader answers false when the value breaks the format.

bool read_integer(const Value* value, std::int64_t& out) {
    // A missing member arrives as a null pointer and fails here, so callers can pass the result of
    // find directly. An integer without an int64 value is refused as well.
    if (value == nullptr || value->kind != Kind::Integer || !value->int64) return false;
    out = *value->int64;
    return true;
}

// A number, or null for a value that was not one.
bool read_number(const Value* value, double& out) {
    if (value == nullptr) return false;
    // Null stands for a value that was not finite when written; it differs from a missing member,
    // which breaks the record.
    if (value->is_null()) {
        out = NOT_A_NUMBER;
        return true;
    }
    if (!value->is_number()) return false;
    out = value->number;
    return true;
}

bool read_sample(const Value& item, WorkoutSample& s) {
    // The size is tested before the seventh item is touched. On false `s` may be half filled,
    // which does no harm because read_samples then drops the whole record.
    if (item.kind != Kind::Array || item.items.size() != 7 || item.items[6].kind != Kind::Boolean) return false;
    s.engine = item.items[6].boolean;
    return read_integer(&item.items[0], s.t) && read_number(&item.items[1], s.speed_mps) &&
           read_number(&item.items[2], s.power_watts) && read_number(&item.items[3], s.heart_rate_bpm) &&
           read_number(&item.items[4], s.cadence_rpm) && read_number(&item.items[5], s.incline_percent);
}

// What has been read of a journal so far.
struct Reading {
    // Its ftp_test_first_sample stays unset during reading; the recorded number waits in
    // test_first_sample until the gaps are known.
    State state;
    std::optional<std::int64_t> last_second;  // t of the last sample held
    bool after_damage = false;                // records were skipped since the last sample held
    std::int64_t lost_seconds = 0;
    // Where samples are missing: before the sample read at `at`, `count` of them (one a second).
    struct Gap {
        // An index into the samples held, not into those recorded; held_index adds the earlier
        // gaps to convert it.
        std::size_t at = 0;
        std::size_t count = 0;
    };
    std::vector<Gap> gaps;
    std::size_t test_first_sample = 0;  // among every sample recorded, read or not

    // Where the sample numbered `index` among every sample recorded stands among those read: the first one
    // after a gap for a sample that is missing.
    std::size_t held_index(std::size_t index) const {
        // Walks the gaps in order, turning each position into the recorded numbering. With one gap
        // at 10 of 5 samples, numbers 10 to 14 are missing: index 7 stays 7, index 12 gives 10,
        // the first sample after the gap, and index 20 gives 15.
        std::size_t missing_before = 0;
        for (const Gap& gap : gaps) {
            const std::size_t first_missing = gap.at + missing_before;
            if (index < first_missing) break;
            if (index < first_missing + gap.count) return gap.at;
            missing_before += gap.count;
        }
        return index - missing_before;
    }
};

// Everything is parsed into locals before `reading` is touched, so a record that fails halfway
// leaves no trace. Samples are added to those held, while the three totals replace the earlier
// ones.
bool read_samples(const Value& record, Reading& reading) {
    const Value* samples = record.find("samples");
    if (samples == nullptr || samples->kind != Kind::Array) return false;
    std::vector<WorkoutSample> read;
    read.reserve(samples->items.size());
    for (const Value& item : samples->items) {
        if (!read_sample(item, read.emplace_back())) return false;
    }
    State last;
    if (!read_integer(record.find("last_elapsed_seconds"), last.last_elapsed_seconds) ||
        !read_integer(record.find("last_engine_seconds"), last.last_engine_seconds) ||
        !read_number(record.find("last_distance_meters"), last.last_distance_meters)) {
        return false;
    }
    // Stays empty when the record does not carry the place, in which case the value from an
    // earlier record holds.
    std::optional<std::size_t> test_first_sample;
    if (const Value* first = record.find("ftp_test_first_sample")) {
        std::int64_t index = 0;
        if (!read_integer(first, index) || index < 0) return false;
        test_first_sample = static_cast<std::size_t>(index);
    }
    State& state = reading.state;
    // Seconds already held come again in a record written again after a failed write: they count once.
    if (reading.last_second) {
        std::erase_if(read, [held = *reading.last_second](const WorkoutSample& s) { return s.t <= held; });
    }
    // A record with no new samples leaves after_damage set, so the gap is measured at the next
    // sample that really is new.
    if (!read.empty()) {
        if (reading.after_damage) {
            // With nothing held yet, counting starts at second 0, so a first sample at t = 4 after
            // damage means 3 lost seconds.
            const std::int64_t before = reading.last_second.value_or(0);
            // With 10 as the last second held and 14 as the next, seconds 11, 12 and 13 are
            // missing, so 3 are counted. A jump in t without skipped lines before it is not
            // counted as a loss.
            if (read.front().t > before + 1) {
                const std::int64_t missing = read.front().t - before - 1;
                reading.lost_seconds += missing;
                // This has to come before the new samples are inserted: the current size is the
                // index the first of them will get.
                reading.gaps.push_back({state.samples.size(), static_cast<std::size_t>(missing)});
            }
            reading.after_damage = false;
        }
        reading.last_second = read.back().t;
    }
    if (test_first_sample) reading.test_first_sample = *test_first_sample;
    state.samples.insert(state.samples.end(), read.begin(), read.end());
    state.last_elapsed_seconds = last.last_elapsed_seconds;
    state.last_engine_seconds = last.last_engine_seconds;
    state.last_distance_meters = last.last_distance_meters;
    return true;
}

// Null clears a test that an earlier record had set; an unknown name leaves `out` alone and fails.
bool read_ftp_test(const Value& value, std::optional<plan::FtpTest>& out) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    if (value.kind != Kind::String) return false;
    for (const plan::FtpTest test : {plan::FtpTest::Ramp, plan::FtpTest::TwentyMinute}) {
        if (value.string == test_text(test)) {
            out = test;
            return true;
        }
    }
    return false;
}

// One record after the header, applied to what was read; false when it is not one.
bool apply_record(const Value& record, Reading& reading) {
    // Refusing empty objects here is what makes members.front() below valid.
    if (record.kind != Kind::Object || strict_json::repeated_key(record) != nullptr || record.members.empty()) return false;
    State& state = reading.state;
    // The first key decides the kind of record, so a samples record must begin with "samples". The
    // other kinds hold exactly one member.
    const std::string& kind = record.members.front().key;
    if (kind == "samples") return read_samples(record, reading);
    if (record.members.size() != 1) return false;
    const Value& value = record.members.front().value;
    if (kind == "ftp_test") return read_ftp_test(value, state.ftp_test);
    if (kind == "note" && value.kind == Kind::String) {
        state.note = value.string;
        return true;
    }
    return false;
}

// The values that stay fixed for a recording, passed on to WorkoutRecording::restore. The mode's
// default is replaced before read_header returns one.
struct Header {
    std::string workout_id;
    double started_at = 0;
    std::int32_t utc_offset_seconds = 0;
    WorkoutMode mode = WorkoutMode::Biking;
};

// All or nothing: a missing field, a wrong type, another version or an unknown mode gives nullopt.
// The offset is checked against the 32-bit range before it is narrowed, so the cast cannot change
// it.
std::optional<Header> read_header(const Value& record) {
    if (record.kind != Kind::Object || strict_json::repeated_key(record) != nullptr) return std::nullopt;
    std::int64_t version = 0;
    std::int64_t offset = 0;
    Header h;
    const Value* id = record.find("workout_id");
    const Value* mode = record.find("mode");
    if (!read_integer(record.find(HEADER_KEY), version) || version != VERSION || id == nullptr ||
        id->kind != Kind::String || !read_number(record.find("started_at"), h.started_at) ||
        !read_integer(record.find("utc_offset_seconds"), offset) || offset < std::numeric_limits<std::int32_t>::min() ||
        offset > std::numeric_limits<std::int32_t>::max() || mode == nullptr || mode->kind != Kind::String) {
        return std::nullopt;
    }
    h.workout_id = id->string;
    h.utc_offset_seconds = static_cast<std::int32_t>(offset);
    for (const WorkoutMode m : MODES) {
        if (mode->string == mode_texts(m).summary_mode) {
            h.mode = m;
            return h;
        }
    }
    return std::nullopt;
}

// Whether `text` (without a line end) is the beginning of a header as `header_record` writes it: what a
// write torn before the end of the first record leaves. Field by field, in the written order; `whole` tells
// whether the text holds the header's last character too.
class HeaderPrefix {
public:
    explicit HeaderPrefix(std::string_view text) : rest_(text) {}

    bool matches(bool& whole) {
        // The && chain stops at the first step that does not fit. A text cut off anywhere still
        // passes, because the remaining steps see an empty rest.
        const bool form = literal(std::string("{\"") + std::string(HEADER_KEY) + "\":" + std::to_string(VERSION) +
                                  ",\"workout_id\":\"") &&
                          string_body() && literal("\",\"started_at\":") && number() &&
                          literal(",\"utc_offset_seconds\":") && integer() && literal(",\"mode\":\"") && mode() &&
                          literal("\"}");
        whole = form && !ran_out_;
        // Text left over after the closing brace means the line is more than a header, so it does
        // not match.
        return form && rest_.empty();
    }

private:
    // Each step answers false when the text breaks the form; once the text has run out every step passes.
    bool literal(std::string_view expected) {
        // Compares just as much as the text still has. When 3 characters remain of an expected 10,
        // those 3 must agree, and ran_out_ then records that the end was not reached. The steps
        // for strings, numbers and modes need not set it, since a literal follows each of them.
        const std::size_t n = std::min(expected.size(), rest_.size());
        if (rest_.substr(0, n) != expected.substr(0, n)) return false;
        ran_out_ = ran_out_ || n < expected.size();
        rest_.remove_prefix(n);
        return true;
    }
    // The characters of a string up to its closing quotation mark, which is left.
    bool string_body() {
        while (!rest_.empty() && rest_.front() != '"') {
            // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters
            // where char is signed.
            const auto c = static_cast<unsigned char>(rest_.front());
            if (c < 0x20) return false;
            rest_.remove_prefix(1);
            // A text that ends right after a backslash is a valid beginning: the loop ends and the
            // step passes.
            if (c != '\\' || rest_.empty()) continue;
            const char escaped = rest_.front();
            rest_.remove_prefix(1);
            if (escaped == 'u') {
                // Up to four hexadecimal digits, fewer when the text was cut inside the escape.
                for (int i = 0; i < 4 && !rest_.empty(); ++i, rest_.remove_prefix(1)) {
                    if (!std::isxdigit(static_cast<unsigned char>(rest_.front()))) return false;
                }
            } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
                return false;
            }
        }
        return true;
    }
    // Checks the characters, not the shape of the number, so "1-2" passes. At least one allowed
    // character is needed unless the text has run out.
    bool run_of(std::string_view allowed) {
        const std::size_t n = std::min(rest_.find_first_not_of(allowed), rest_.size());
        if (n == 0 && !rest_.empty()) return false;
        rest_.remove_prefix(n);
        return true;
    }
    // A start time that was not finite was written as null, so that word and its beginnings are
    // accepted too.
    bool number() { return !rest_.empty() && rest_.front() == 'n' ? literal("null") : run_of("-+.0123456789eE"); }
    bool integer() { return run_of("-0123456789"); }
    bool mode() {
        const std::size_t n = std::min(rest_.find('"'), rest_.size());
        const std::string_view word = rest_.substr(0, n);
        for (const WorkoutMode m : MODES) {
            const std::string_view name = mode_texts(m).summary_mode;
            // Without a closing quotation mark the word may be cut, so "bik" passes for "biking";
            // with the mark it must be the full name.
            if (n == rest_.size() ? name.substr(0, n) == word : name == word) {
                rest_.remove_prefix(n);
                return true;
            }
        }
        return false;
    }

    std::string_view rest_;
    bool ran_out_ = false;
};

// A line that begins a header and stops before its end; for the text after the last line end, also a whole
// header (torn before its line end).
bool begins_a_header(std::string_view text, bool last) {
    bool whole = false;
    // A complete line with a whole header would have been read as one, so it is not accepted here
    // as a torn beginning. Empty text counts as a beginning.
    return HeaderPrefix(text).matches(whole) && (last || !whole);
}

}  // namespace

// The mark moves as the text is built, not when it reaches the disk. A caller whose write fails
// must return to an earlier mark to get the same records again; the reader copes with the
// repetition.
std::string journal_records(const WorkoutRecording& recording, JournalMark& mark) {
    std::string out;
    if (!mark.header_written) {
        out += header_record(recording);
        out += '\n';
        mark.header_written = true;
    }
    // One call takes samples, note and test under a single lock, so the records describe one
    // moment. With 120 samples written and 125 held, it copies the last 5.
    const State state = recording.state_from(mark.samples_written);
    const bool first_sample_moved = state.ftp_test_first_sample != mark.ftp_test_first_sample;
    if (!state.samples.empty() || first_sample_moved) {
        // A place moved back to 0 must be written too, or the reader would keep the earlier value.
        out += samples_record(state, state.ftp_test_first_sample != 0 || first_sample_moved);
        out += '\n';
        mark.samples_written += state.samples.size();
        mark.ftp_test_first_sample = state.ftp_test_first_sample;
    }
    if (state.ftp_test != mark.ftp_test) {
        json::Writer w;
        w.begin_object().key("ftp_test");
        if (state.ftp_test) w.value(test_text(*state.ftp_test));
        else w.value(nullptr);
        out += std::move(w.end_object()).take();
        out += '\n';
        mark.ftp_test = state.ftp_test;
    }
    // Clearing the note is a change as well and writes an empty string, which replaces the earlier
    // text when read.
    if (state.note != mark.note) {
        json::Writer w;
        out += std::move(w.begin_object().member("note", state.note).end_object()).take();
        out += '\n';
        mark.note = state.note;
    }
    return out;
}

Result<RestoredJournal, JournalError> read_journal(std::string_view text) {
    // Only text up to the last line end counts as records; without any line end all of it is torn.
    const std::size_t last_end = text.rfind('\n');
    const std::size_t complete = last_end == std::string_view::npos ? 0 : last_end + 1;
    RestoredJournal restored;
    restored.torn_bytes = text.size() - complete;
    std::string_view rest = text.substr(0, complete);
    std::size_t line_number = 0;
    // Call it only while `rest` is not empty. `rest` then ends in a line end, so the search
    // succeeds and end + 1 stays within it.
    const auto next_line = [&rest, &line_number] {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        ++line_number;
        return line;
    };
    // Keeps the description of the first damage and counts all of it. The number is that of the
    // line just taken, starting from 1, with header lines included.
    const auto skip = [&restored, &line_number](const std::string& what) {
        if (!restored.damage) restored.damage = "record " + std::to_string(line_number) + what;
        ++restored.skipped_records;
    };

    // A header torn by a failed write may stand before the header written again.
    std::optional<Header> header;
    std::string_view header_line;
    while (!header && !rest.empty()) {
        header_line = next_line();
        const auto value = strict_json::read(header_line);
        header = value ? read_header(*value) : std::nullopt;
        if (header) break;
        // The empty line needs its own test, because begins_a_header would take it for a
        // beginning.
        if (header_line.empty() || !begins_a_header(header_line, false)) {
            return Err{JournalError{JournalError::Kind::NotAJournal, "the first record is not a journal header"}};
        }
        skip(" is the beginning of a header");
    }
    if (!header) {
        // Reached when the complete lines, if there were any, were all torn headers. The tail then
        // decides: an empty text or a cut header gives Empty, anything else NotAJournal.
        if (begins_a_header(text.substr(complete), true)) {
            return Err{JournalError{JournalError::Kind::Empty, "the journal holds no record"}};
        }
        return Err{JournalError{JournalError::Kind::NotAJournal, "the first record is not a journal header"}};
    }

    Reading reading;
    while (!rest.empty()) {
        const std::string_view line = next_line();
        // Only an identical header is passed over. A different one goes on to apply_record, which
        // refuses it, and counts as damage.
        if (line == header_line) continue;  // written again after a failed write
        const auto record = strict_json::read(line);
        if (!record) {
            skip(": " + record.error().description);
        } else if (!apply_record(*record, reading)) {
            skip(" is not a journal record");
        } else {
            continue;
        }
        // Reached only for a skipped line, as good records continue above. The next new samples
        // then measure what was lost.
        reading.after_damage = true;
    }
    restored.lost_seconds = reading.lost_seconds;
    // Done after the last line, when all gaps are known, and before the state is moved away. If 5
    // samples were lost before a test that began at sample 300, it now starts at 295.
    reading.state.ftp_test_first_sample = reading.held_index(reading.test_first_sample);
    restored.recording = WorkoutRecording::restore(header->mode, header->started_at, header->utc_offset_seconds,
                                                   header->workout_id, std::move(reading.state));
    return restored;
}

}  // namespace recording
