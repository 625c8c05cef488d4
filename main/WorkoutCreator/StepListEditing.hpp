#pragma once
// The step list's edits of a draft: each finds its entry and step by id (a linear scan) and does nothing when
// they are gone, so a key pressed on a row removed in between changes nothing. Qt-free.
#include "WorkoutCreator/DraftPlan.hpp"

namespace step_list {

enum class Field { Name, Duration, Watts, ToWatts, Pace, ToPace };

// The 1-based number of the step across the whole draft (a block's steps counted once each); 0 when absent.
int ordinal(const DraftPlan& draft, const DraftId& step);

void setField(DraftPlan& draft, const DraftId& entry, const DraftId& step, Field field, std::string text);
// Flips the ramp; turned on, an empty end takes its start (both ends, whatever the sport).
void toggleRamp(DraftPlan& draft, const DraftId& entry, const DraftId& step);
void toggleErg(DraftPlan& draft, const DraftId& entry, const DraftId& step);
void toggleMiles(DraftPlan& draft, const DraftId& entry, const DraftId& step);
void setRepeatCount(DraftPlan& draft, const DraftId& block, std::string text);

// Swaps the entry with its neighbour `offset` places away; nothing at either end.
void move(DraftPlan& draft, const DraftId& entry, int offset);
// A copy with new ids right after the entry.
void duplicate(DraftPlan& draft, const DraftId& entry);
void removeEntry(DraftPlan& draft, const DraftId& entry);
// Removes the step from its block; the last step gone takes the block along.
void removeStep(DraftPlan& draft, const DraftId& block, const DraftId& step);
// The default step at the end of the block.
void addBlockStep(DraftPlan& draft, const DraftId& block);
// A single default step, or a block of "Work" and "Recover", at the end.
void addStep(DraftPlan& draft);
void addBlock(DraftPlan& draft);

}  // namespace step_list
