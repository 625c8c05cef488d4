#pragma once
// What one built-in panel shows, and the small records through which the main window hands ERG state,
// distance units, the step chime and the clock peek to the content builder. Plain values, rebuilt on every
// change of the readings; a callback carries the store operation it triggers.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct PanelClock {
    QString label;
    QString value;
};

struct PanelToggle {
    bool isOn = false;
    std::function<void()> action;
};

struct PanelNudge {
    std::function<void()> decrement;
    std::function<void()> increment;
};

struct PanelSegments {
    QStringList labels;
    int selected = -1;  // -1 selects no chip
    std::function<void(int)> select;
};

// The hold-to-show chip: the main window's held state in, the chip to draw out.
struct ClockPeek {
    bool held = false;
    std::function<void(bool)> hold;
};

struct PanelSectionRow {
    enum class State { plain, done, current };
    int id = 0;
    QString label;
    QString value;
    State state = State::plain;

    bool operator==(const PanelSectionRow&) const = default;
};

struct PanelSection {
    QString id;
    QString title;
    QString summary;
    std::vector<PanelSectionRow> rows;

    bool operator==(const PanelSection&) const = default;
};

struct PanelContent {
    QString title;
    QString value;
    QString unit;
    QString detail;
    bool detailAlert = false;  // the detail warns (drawn in amber)
    std::optional<double> progress;
    std::optional<PanelClock> clock;
    std::optional<PanelToggle> toggle;
    std::optional<PanelNudge> nudge;
    std::optional<PanelSegments> segments;
    std::optional<ClockPeek> peek;
    std::vector<PanelSection> sections;
};

struct ErgReadout {
    bool available = false;
    bool engaged = false;
    int targetWatts = 0;
    bool notApplied = false;  // the trainer has not taken the target
    bool manual = true;  // no plan is being followed
    int offset = 0;      // watts added to plan targets
    std::function<void()> onToggle;
    std::function<void(int)> onAdjust;
    std::optional<int> gear;  // present while virtual gearing applies
    std::function<void(int)> onShift;
};

struct DistanceUnits {
    bool km = false;
    std::function<void(bool)> setKm;
};

struct StepSound {
    bool on = false;
    std::function<void()> toggle;
};
