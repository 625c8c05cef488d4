#pragma once
// Helpers of the draft tests: predictable ids, and drafts compared apart from their ids.
#include <cstdint>
#include <ostream>

#include "WorkoutCreator/DraftPlan.hpp"

// Ids 1, 2, 3, … (the number in the last bytes) while it lives.
struct CountingIds {
    std::uint64_t next = 0;
    ScopedDraftIdGenerator guard{[this] {
        DraftId id;
        std::uint64_t n = ++next;
        for (std::size_t i = 0; i < 8; ++i) id.bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
        return id;
    }};
};

inline DraftPlan withoutIds(DraftPlan draft) {
    for (DraftEntry& entry : draft.entries) {
        entry.id = DraftId{};
        for (DraftStep& step : entry.steps) step.id = DraftId{};
    }
    return draft;
}

inline std::vector<DraftId> idsOf(const std::vector<DraftEntry>& entries) {
    std::vector<DraftId> ids;
    for (const DraftEntry& entry : entries) {
        ids.push_back(entry.id);
        for (const DraftStep& step : entry.steps) ids.push_back(step.id);
    }
    return ids;
}

// Failures show the texts of a step instead of its bytes.
inline void PrintTo(const DraftStep& s, std::ostream* os) {
    *os << "{" << s.id.text() << " name \"" << s.name << "\" duration \"" << s.duration << "\" watts \"" << s.watts
        << "\" toWatts \"" << s.toWatts << "\" pace \"" << s.pace << "\" toPace \"" << s.toPace << "\" ramp " << s.ramp
        << " erg " << s.erg << " miles " << s.miles << "}";
}
