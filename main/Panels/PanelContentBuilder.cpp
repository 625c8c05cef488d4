/*
 * Builds each panel's content from one snapshot of the readings. panelContent selects by panel
 * kind and returns nothing when the readings or the workout state that the panel depends on are
 * missing. The workout and plan panels go through elapsed and planPanel, which share the step
 * counter, the step clock and the test for a hidden clock, so that both panels agree. User actions
 * leave as callbacks inside the content.
 */
#include "Panels/PanelContentBuilder.hpp"

#include <cstdint>
#include <limits>

#include "Panels/PanelContentParts.hpp"
#include "Panels/ReadoutText.hpp"

namespace {

// Gives null for an index before the first or after the last step. The sign is tested first,
// because a negative index cast to unsigned would become huge. The pointer refers into the
// snapshot and must not outlive it.
const plan::PlanStep* stepAt(const SensorSnapshot& s, std::int64_t index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= s.planSteps.size()) return nullptr;
    return &s.planSteps[static_cast<std::size_t>(index)];
}

// "N/M": the step's number and the count of steps (counted unsigned, so the largest index cannot overflow).
QString stepCounter(const SensorSnapshot& s) {
    // Index 0 of 5 steps reads "1/5", and index -1 reads "0/5". The signed branch handles only
    // negative indexes, where adding 1 cannot overflow.
    const QString number = s.planStepIndex >= 0 ? QString::number(static_cast<quint64>(s.planStepIndex) + 1)
                                                : QString::number(s.planStepIndex + 1);
    return number + u'/' + QString::number(s.planStepCount);
}

// A finished plan has no step time left to hide, and holding the peek chip lifts the hiding for as
// long as it is held.
bool clockHidden(const SensorSnapshot& s, const ClockPeek& peek) {
    return s.planActive && s.planHideClock && !s.planFinished && !peek.held;
}

}  // namespace

PanelClock planStepClock(const SensorSnapshot& s) {
    PanelClock clock;
    clock.label = s.engineRunning ? QStringLiteral("step left") : QStringLiteral("step \u00B7 hold");
    // Remaining metres take precedence over remaining time when they are present. If the index
    // names no step, the length is shown in miles, as there is no step to ask for metres.
    if (!s.planRemainingMeters) {
        clock.value = elapsedString(s.planRemaining);
    } else {
        const plan::PlanStep* current = stepAt(s, s.planStepIndex);
        clock.value = panel_parts::metresLeft(*s.planRemainingMeters, current && current->in_meters);
    }
    return clock;
}

std::vector<PanelSection> planStepsSection(const SensorSnapshot& s, std::optional<recording::WorkoutMode> mode) {
    if (s.planSteps.empty()) return {};
    PanelSection section;
    section.id = QStringLiteral("steps");
    section.title = QStringLiteral("Steps");
    section.summary = s.planFinished ? QStringLiteral("done") : stepCounter(s);
    for (std::size_t i = 0; i < s.planSteps.size(); ++i) {
        PanelSectionRow row = panel_parts::stepRow(s.planSteps[i], static_cast<int>(i), mode);
        const auto index = static_cast<std::int64_t>(i);
        // With index 2 of 5 steps, rows 0 and 1 are done, row 2 is current and rows 3 and 4 stay
        // plain. A finished plan marks every row done, whatever its index says.
        if (s.planFinished || index < s.planStepIndex) {
            row.state = PanelSectionRow::State::done;
        } else if (index == s.planStepIndex) {
            row.state = PanelSectionRow::State::current;
        }
        section.rows.push_back(std::move(row));
    }
    return {std::move(section)};
}

namespace {

PanelContent elapsed(const SensorSnapshot& s, const ClockPeek& peek) {
    PanelContent c = panel_parts::simple(QStringLiteral("Elapsed"), elapsedString(s.workoutElapsed), {});
    if (!s.planActive) {
        c.detail = elapsedString(s.workoutEngineElapsed) + QStringLiteral(" working");
    } else if (s.planFinished) {
        c.detail = QStringLiteral("plan done \u00B7 ") + stepCounter(s);
        c.progress = 1.0;
    } else if (clockHidden(s, peek)) {
        // Progress and clock are left unset here, as either would give away the timing that the
        // plan hides.
        c.detail = QStringLiteral("step ") + stepCounter(s) + QStringLiteral(" \u00B7 clock hidden");
    } else {
        c.detail = QStringLiteral("step ") + stepCounter(s) + QStringLiteral(" \u00B7 ") +
                   elapsedString(s.planRemainingOverall) + QStringLiteral(" left overall");
        c.progress = s.planOverallFraction;
        c.clock = planStepClock(s);
    }
    return c;
}

std::optional<PanelContent> planPanel(const SensorSnapshot& s, const StepSound& sound, const ClockPeek& peek) {
    using recording::WorkoutMode;
    // The mode is dereferenced on the next line, so its presence has to be tested here.
    if (!s.planActive || !s.workoutActive || !s.workoutMode) return std::nullopt;
    const WorkoutMode mode = *s.workoutMode;
    // A mock swim gets no plan panel while its steps run, but the finished panel still appears.
    if (!s.planFinished && mode == WorkoutMode::MockSwim) return std::nullopt;

    PanelContent c;
    // The callback keeps its own copy, because the content may outlive the sound argument, which
    // is only a reference.
    auto toggle = sound.toggle;
    // With a single chip, index 0 draws it as on and -1 as off. A press switches the sound
    // whichever index it passes.
    c.segments = PanelSegments{{QStringLiteral("SOUND")}, sound.on ? 0 : -1, [toggle](int) {
                                   if (toggle) toggle();
                               }};
    c.sections = planStepsSection(s, mode);
    // The sound chip and the step list are already set and stay on the finished panel; the early
    // return leaves out the step clock and the peek chip.
    if (s.planFinished) {
        c.title = QStringLiteral("Plan \u00B7 done");
        c.value = QStringLiteral("DONE");
        c.detail = s.planName;
        c.progress = 1.0;
        return c;
    }
    const QString label = s.planStepName.isEmpty() ? QStringLiteral("Step") : s.planStepName;
    c.title = label + QStringLiteral(" \u00B7 ") + stepCounter(s);
    const plan::PlanStep* current = stepAt(s, s.planStepIndex);
    // Adding 1 to the largest index would overflow a signed integer, so that case counts as having
    // no next step.
    const plan::PlanStep* next =
        s.planStepIndex < std::numeric_limits<qint64>::max() ? stepAt(s, s.planStepIndex + 1) : nullptr;
    if (mode == WorkoutMode::Running) {
        c.value = pacePerMile(s.planTarget);
        c.unit = QStringLiteral("/mi");
    } else if (current && current->open) {
        c.value = QStringLiteral("FEEL");
    } else {
        c.value = panel_parts::fixed(s.planTarget, 0);
        c.unit = QStringLiteral("W");
    }
    // The next step's open flag is tested before its target. A step ridden by feel may come
    // without a target, and would otherwise be announced as "last step".
    if (next && next->open) {
        c.detail = QStringLiteral("next by feel");
    } else if (!s.planNextTarget) {
        c.detail = QStringLiteral("last step");
    } else {
        c.detail = QStringLiteral("next ") + panel_parts::targetText(*s.planNextTarget, mode);
    }
    if (!clockHidden(s, peek)) {
        c.clock = planStepClock(s);
        c.progress = s.planStepFraction;
    }
    // Offered by the plan's setting and not by whether the clock is hidden now. Otherwise the chip
    // would vanish as soon as it was held, with nothing left to release.
    if (s.planHideClock) c.peek = peek;
    return c;
}

}  // namespace

std::optional<PanelContent> panelContent(PanelID id, const SensorSnapshot& s, const ErgReadout& erg,
                                         const DistanceUnits& units, const StepSound& sound, const ClockPeek& peek) {
    using panel_parts::fixed;
    using panel_parts::simple;
    using recording::WorkoutMode;
    switch (id) {
    case PanelID::pace:
        if (!s.hasPace) return std::nullopt;
        return simple(QStringLiteral("Pace"), pacePerMile(s.speedMps), QStringLiteral("/mi"));
    case PanelID::mileage:
        // During a running workout the panel stays up even before a distance is known; otherwise
        // it needs a distance reading.
        if (!s.hasDistance && !(s.workoutActive && s.workoutMode == WorkoutMode::Running)) return std::nullopt;
        return panel_parts::mileage(s.distanceMeters, s.distanceFromMachine, units);
    case PanelID::incline:
        if (!s.hasIncline) return std::nullopt;
        return simple(QStringLiteral("Incline"), fixed(s.inclinePercent, 1), QStringLiteral("%"));
    case PanelID::power:
        if (!s.hasPower) return std::nullopt;
        return simple(QStringLiteral("Power \u00B7 3s"), fixed(s.powerDisplayWatts, 0), QStringLiteral("W"));
    case PanelID::cadence:
        if (!s.hasCadence) return std::nullopt;
        return simple(QStringLiteral("Cadence"), fixed(s.cadenceRPM, 0), QStringLiteral("rpm"));
    case PanelID::heartRate:
        if (!s.hasHeartRate) return std::nullopt;
        return simple(QStringLiteral("Heart rate"), fixed(s.heartRateBPM, 0), QStringLiteral("bpm"));
    case PanelID::workout:
        if (!s.workoutActive) return std::nullopt;
        return elapsed(s, peek);
    case PanelID::engine:
        if (!s.workoutActive) return std::nullopt;
        return simple(QStringLiteral("Engine"), elapsedString(s.workoutEngineElapsed),
                      s.engineRunning ? QStringLiteral("live") : QStringLiteral("hold"));
    case PanelID::plan: return planPanel(s, sound, peek);
    case PanelID::erg: return panel_parts::ergPanel(s.workoutActive, s.workoutMode, erg);
    case PanelID::ftp:
        if (!s.ftpResult) return std::nullopt;
        return simple(QStringLiteral("FTP"), QString::number(s.ftpResult->ftp_watts), QStringLiteral("W"),
                      panel_parts::ftpDetail(*s.ftpResult));
    }
    // Each enumerator returns above, so this is reached only by a value cast from outside the
    // enum.
    return std::nullopt;
}
