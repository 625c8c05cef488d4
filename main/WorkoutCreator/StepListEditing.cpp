/*
 * Edits a draft plan in place, looking up the entry, and where needed the step inside it, by id on
 * each call. The two lookups return null for an id that is gone, and the edit then leaves the
 * draft as it was. Texts are stored as given, without parsing or range checks.
 */
#include "WorkoutCreator/StepListEditing.hpp"

#include <algorithm>

namespace step_list {

namespace {

// The pointer leads into the draft's own storage, so it holds only until entries are inserted,
// removed or swapped.
DraftEntry* findEntry(DraftPlan& draft, const DraftId& id) {
    const auto it = std::find_if(draft.entries.begin(), draft.entries.end(), [&](const auto& e) { return e.id == id; });
    return it == draft.entries.end() ? nullptr : &*it;
}

DraftStep* findStep(DraftPlan& draft, const DraftId& entry, const DraftId& step) {
    DraftEntry* found = findEntry(draft, entry);
    if (!found) return nullptr;
    const auto it = std::find_if(found->steps.begin(), found->steps.end(), [&](const auto& s) { return s.id == step; });
    return it == found->steps.end() ? nullptr : &*it;
}

// `ToPace` leaves the switch for the final return, so every path yields a reference. Without a
// default label the compiler can warn when a new `Field` has no case.
std::string& fieldOf(DraftStep& step, Field field) {
    switch (field) {
        case Field::Name: return step.name;
        case Field::Duration: return step.duration;
        case Field::Watts: return step.watts;
        case Field::ToWatts: return step.toWatts;
        case Field::Pace: return step.pace;
        case Field::ToPace: break;
    }
    return step.toPace;
}

DraftStep blockStep(const char* name, const char* duration, const char* watts, const char* pace) {
    return DraftStep{.name = name, .duration = duration, .watts = watts, .pace = pace};
}

}  // namespace

// StepRowsModel::rowsOf counts in the same order, so the two must change together. After a single
// step, the second step of a block is number 3.
int ordinal(const DraftPlan& draft, const DraftId& step) {
    int number = 0;
    for (const DraftEntry& entry : draft.entries) {
        for (const DraftStep& s : entry.steps) {
            ++number;
            if (s.id == step) return number;
        }
    }
    return 0;
}

void setField(DraftPlan& draft, const DraftId& entry, const DraftId& step, Field field, std::string text) {
    if (DraftStep* s = findStep(draft, entry, step)) fieldOf(*s, field) = std::move(text);
}

void toggleRamp(DraftPlan& draft, const DraftId& entry, const DraftId& step) {
    DraftStep* s = findStep(draft, entry, step);
    if (!s) return;
    s->ramp = !s->ramp;
    // Turning the ramp off keeps its end values: an end set to "250" is still there when the ramp
    // comes back on.
    if (!s->ramp) return;
    if (s->toWatts.empty()) s->toWatts = s->watts;
    if (s->toPace.empty()) s->toPace = s->pace;
}

void toggleErg(DraftPlan& draft, const DraftId& entry, const DraftId& step) {
    if (DraftStep* s = findStep(draft, entry, step)) s->erg = !s->erg;
}

void toggleMiles(DraftPlan& draft, const DraftId& entry, const DraftId& step) {
    if (DraftStep* s = findStep(draft, entry, step)) s->toggleMiles();
}

void setRepeatCount(DraftPlan& draft, const DraftId& block, std::string text) {
    if (DraftEntry* e = findEntry(draft, block)) e->repeatCount = std::move(text);
}

void move(DraftPlan& draft, const DraftId& entry, int offset) {
    DraftEntry* e = findEntry(draft, entry);
    if (!e) return;
    const auto from = static_cast<long>(e - draft.entries.data());
    // Signed arithmetic lets a step up from the first entry become -1 and be caught below. Only
    // two entries change places: offset 2 on the first of A, B, C gives C, B, A.
    const long to = from + offset;
    if (to < 0 || to >= static_cast<long>(draft.entries.size())) return;
    std::swap(draft.entries[std::size_t(from)], draft.entries[std::size_t(to)]);
}

void duplicate(DraftPlan& draft, const DraftId& entry) {
    DraftEntry* e = findEntry(draft, entry);
    if (!e) return;
    // The position is taken before the insertion, which may reallocate the entries and leave `e`
    // dangling.
    const auto at = e - draft.entries.data();
    // The entry's id is left out here so that the original's is not copied; the steps are copied
    // whole and get theirs replaced one by one.
    DraftEntry copy{.isBlock = e->isBlock, .repeatCount = e->repeatCount, .steps = e->steps};
    for (DraftStep& step : copy.steps) step.id = newDraftId();
    draft.entries.insert(draft.entries.begin() + at + 1, std::move(copy));
}

void removeEntry(DraftPlan& draft, const DraftId& entry) {
    std::erase_if(draft.entries, [&](const DraftEntry& e) { return e.id == entry; });
}

void removeStep(DraftPlan& draft, const DraftId& block, const DraftId& step) {
    DraftEntry* e = findEntry(draft, block);
    if (!e) return;
    std::erase_if(e->steps, [&](const DraftStep& s) { return s.id == step; });
    // This invalidates `e`, so it has to stay the last use of the block.
    if (e->steps.empty()) removeEntry(draft, block);
}

void addBlockStep(DraftPlan& draft, const DraftId& block) {
    if (DraftEntry* e = findEntry(draft, block)) e->steps.push_back(DraftStep{});
}

void addStep(DraftPlan& draft) { draft.entries.push_back(DraftEntry{.steps = {DraftStep{}}}); }

void addBlock(DraftPlan& draft) {
    draft.entries.push_back(DraftEntry{
        .isBlock = true,
        .steps = {blockStep("Work", "3:00", "260", "7:30"), blockStep("Recover", "2:00", "150", "9:30")}});
}

}  // namespace step_list
