// Journals come back from disk after a crash: reading must never crash, and whatever it restores, written
// again as a journal, must read back to a recording that writes the same journal and the same payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "recording/workout_journal.hpp"
#include "recording/workout_payload.hpp"
#include "recording/workout_recording.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto restored = recording::read_journal(text);
    if (!restored) return 0;
    const auto& first = *restored->recording;
    recording::JournalMark first_mark;
    const std::string written = recording::journal_records(first, first_mark);
    const auto again = recording::read_journal(written);
    if (!again || again->damage || again->torn_bytes != 0) std::abort();
    const auto& second = *again->recording;
    recording::JournalMark second_mark;
    if (recording::journal_records(second, second_mark) != written ||
        recording::workout_payload_json(second.payload()) != recording::workout_payload_json(first.payload())) {
        std::abort();
    }
    return 0;
}
