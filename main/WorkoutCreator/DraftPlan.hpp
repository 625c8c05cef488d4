#pragma once
// The workout creator's editable plan: a small tree of plain records in which every number is held as the
// text the user typed. The plan JSON writer (`json`) reads those texts and words what is wrong with a step;
// the lenient reader (`from`) builds a draft from a plan file. Steps are numbered from 1 across the whole
// draft, a block's steps in place. Plain values, free of Qt: copy and replace them freely.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "WorkoutCreator/DraftId.hpp"
#include "plan/plan_error.hpp"
#include "plan/plan_step.hpp"
#include "util/result.hpp"

// One step as typed. Every step keeps both the bike texts (watts, toWatts, erg) and the run texts (pace,
// toPace), whatever the plan's sport.
struct DraftStep {
    DraftId id = newDraftId();
    std::string name{};               // empty: none
    std::string duration = "5:00";    // a time, a distance ("1.5 mi", "400 m"), a mark ("to 9 mi"), or miles
    std::string watts = "150";        // a bike step's power, or the start of a bike ramp
    std::string toWatts{};            // the end of a bike ramp
    std::string pace = "9:30";        // a run step's pace per mile, or the start of a run ramp
    std::string toPace{};             // the end of a run ramp
    bool ramp = false;
    bool erg = true;                  // a bike step held by the trainer
    bool miles = false;               // the length is a bare number of miles instead of a time

    // Switches the length between a time and a number of miles, converting it through the pace; a text that
    // cannot be converted stays as it is, and the flag changes always.
    void toggleMiles();

    bool operator==(const DraftStep&) const = default;
};

// A single step (exactly one step) or a repeat block of steps.
struct DraftEntry {
    DraftId id = newDraftId();
    bool isBlock = false;
    std::string repeatCount = "3";  // the rounds of a block, as typed
    std::vector<DraftStep> steps{};

    bool operator==(const DraftEntry&) const = default;
};

struct DraftPlan {
    using PlanResult = Result<std::string, plan::PlanError>;

    std::string name = "New workout";
    plan::PlanSport sport = plan::PlanSport::Bike;
    bool hideClock = false;
    std::vector<DraftEntry> entries = starting(plan::PlanSport::Bike);

    // The template entries of a new plan of `sport`, with new ids on every call.
    static std::vector<DraftEntry> starting(plan::PlanSport sport);

    // Changes the sport in place: an untouched template becomes the other sport's template; edited entries
    // stay, a ramp gaining the missing end from its start, and a bike plan's lengths in miles turning into
    // times. The same sport changes nothing.
    void switchSport(plan::PlanSport to);

    // The plan JSON text (lines ending in a line feed), or the first fault as "Step <n>: ..." worded for the
    // user. Checks only what it needs to write each number; the rest is the plan reader's to judge.
    PlanResult json() const;

    // The draft of a plan JSON text, with new ids; nothing when the text is no JSON of a plan's shape or holds
    // a whole number too large for the draft. Takes only what a draft can hold and validates nothing.
    static std::optional<DraftPlan> from(std::string_view json);

    bool operator==(const DraftPlan&) const = default;
};
