#include "recording/workout_journal.hpp"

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
constexpr std::int64_t VERSION = 1;
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

constexpr WorkoutMode MODES[] = {WorkoutMode::Running, WorkoutMode::Biking, WorkoutMode::MockSwim};

std::string_view test_text(plan::FtpTest test) { return test == plan::FtpTest::Ramp ? "ramp" : "twentyMinute"; }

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
    if (value == nullptr || value->kind != Kind::Integer || !value->int64) return false;
    out = *value->int64;
    return true;
}

// A number, or null for a value that was not one.
bool read_number(const Value* value, double& out) {
    if (value == nullptr) return false;
    if (value->is_null()) {
        out = NOT_A_NUMBER;
        return true;
    }
    if (!value->is_number()) return false;
    out = value->number;
    return true;
}

bool read_sample(const Value& item, WorkoutSample& s) {
    if (item.kind != Kind::Array || item.items.size() != 7 || item.items[6].kind != Kind::Boolean) return false;
    s.engine = item.items[6].boolean;
    return read_integer(&item.items[0], s.t) && read_number(&item.items[1], s.speed_mps) &&
           read_number(&item.items[2], s.power_watts) && read_number(&item.items[3], s.heart_rate_bpm) &&
           read_number(&item.items[4], s.cadence_rpm) && read_number(&item.items[5], s.incline_percent);
}

bool read_samples(const Value& record, State& state) {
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
    if (const Value* first = record.find("ftp_test_first_sample")) {
        std::int64_t index = 0;
        if (!read_integer(first, index) || index < 0) return false;
        state.ftp_test_first_sample = static_cast<std::size_t>(index);
    }
    state.samples.insert(state.samples.end(), read.begin(), read.end());
    state.last_elapsed_seconds = last.last_elapsed_seconds;
    state.last_engine_seconds = last.last_engine_seconds;
    state.last_distance_meters = last.last_distance_meters;
    return true;
}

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

// One record after the header, applied to `state`; false when it is not one.
bool apply_record(const Value& record, State& state) {
    if (record.kind != Kind::Object || strict_json::repeated_key(record) != nullptr || record.members.empty()) return false;
    const std::string& kind = record.members.front().key;
    if (kind == "samples") return read_samples(record, state);
    if (record.members.size() != 1) return false;
    const Value& value = record.members.front().value;
    if (kind == "ftp_test") return read_ftp_test(value, state.ftp_test);
    if (kind == "note" && value.kind == Kind::String) {
        state.note = value.string;
        return true;
    }
    return false;
}

struct Header {
    std::string workout_id;
    double started_at = 0;
    std::int32_t utc_offset_seconds = 0;
    WorkoutMode mode = WorkoutMode::Biking;
};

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

}  // namespace

std::string journal_records(const WorkoutRecording& recording, JournalMark& mark) {
    std::string out;
    if (!mark.header_written) {
        out += header_record(recording);
        out += '\n';
        mark.header_written = true;
    }
    const State state = recording.state_from(mark.samples_written);
    const bool first_sample_moved = state.ftp_test_first_sample != mark.ftp_test_first_sample;
    if (!state.samples.empty() || first_sample_moved) {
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
    if (state.note != mark.note) {
        json::Writer w;
        out += std::move(w.begin_object().member("note", state.note).end_object()).take();
        out += '\n';
        mark.note = state.note;
    }
    return out;
}

Result<RestoredJournal, JournalError> read_journal(std::string_view text) {
    const std::size_t complete = text.rfind('\n') == std::string_view::npos ? 0 : text.rfind('\n') + 1;
    RestoredJournal restored;
    restored.torn_bytes = text.size() - complete;
    std::string_view rest = text.substr(0, complete);
    if (rest.empty()) return Err{JournalError{JournalError::Kind::Empty, "the journal holds no complete record"}};

    const auto next_line = [&rest] {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return line;
    };
    const auto header_value = strict_json::read(next_line());
    const std::optional<Header> header = header_value ? read_header(*header_value) : std::nullopt;
    if (!header) return Err{JournalError{JournalError::Kind::NotAJournal, "the first record is not a journal header"}};

    State state;
    for (std::size_t line_number = 2; !rest.empty(); ++line_number) {
        const auto record = strict_json::read(next_line());
        if (!record) {
            restored.damage = "record " + std::to_string(line_number) + ": " + record.error().description;
            break;
        }
        if (!apply_record(*record, state)) {
            restored.damage = "record " + std::to_string(line_number) + " is not a journal record";
            break;
        }
    }
    restored.recording = WorkoutRecording::restore(header->mode, header->started_at, header->utc_offset_seconds,
                                                   header->workout_id, std::move(state));
    return restored;
}

}  // namespace recording
