/*
 * Formats the values and builds the pieces that panel content is put together from. The small
 * formatters settle rounding and units, stepRow joins them into one line of the step list, and
 * mileage and ergPanel add the controls. Those controls run after the call has returned, so their
 * callbacks hold copies of the functions passed in and not references to the arguments.
 */
#include "Panels/PanelContentParts.hpp"

#include <cmath>
#include <cstdint>
#include <fmt/format.h>

#include "Panels/ReadoutText.hpp"
#include "PlanText/PlanText.hpp"
#include "gearing/virtual_gears.hpp"
#include "util/rounding.hpp"

namespace panel_parts {
namespace {

using recording::WorkoutMode;

QString text(const std::string& s) { return QString::fromStdString(s); }

QString wholeText(double value) { return QString::number(rounding::to_int<std::int64_t>(value)); }

QString gearUnit() { return QStringLiteral("of ") + QString::number(gearing::virtual_gear_count()); }

// The order decides which length is shown: a distance to reach comes before the step's own
// distance, and the duration is used only when neither is set. The metres flag affects only the
// step's own distance.
QString rowLength(const plan::PlanStep& step) {
    if (step.until_meters) {
        return QStringLiteral("to ") + text(plan_text::formatMiles(*step.until_meters / plan_text::metersPerMile)) +
               QStringLiteral(" mi");
    }
    if (step.distance_meters) {
        if (step.in_meters) return text(plan_text::formatMeters(*step.distance_meters)) + QStringLiteral(" m");
        return text(plan_text::formatMiles(*step.distance_meters / plan_text::metersPerMile)) + QStringLiteral(" mi");
    }
    return elapsedString(step.duration);
}

QString rowTarget(const plan::PlanStep& step, std::optional<WorkoutMode> mode) {
    // Tested first, so a step by feel never shows its start and end values.
    if (step.open) return QStringLiteral("by feel");
    const QString unit = mode == WorkoutMode::Biking ? QStringLiteral("W") : QStringLiteral("/mi");
    const auto t = [&](double v) -> QString {
        if (mode == WorkoutMode::Biking) return wholeText(v);
        if (mode == WorkoutMode::Running) return pacePerMile(v);
        return {};
    };
    // A steady biking step reads "200 W", while a ramp from 150 to 200 reads "150→200 W".
    if (step.start_value == step.end_value) return t(step.start_value) + u' ' + unit;
    return t(step.start_value) + u'\u2192' + t(step.end_value) + u' ' + unit;
}

}  // namespace

QString fixed(double value, int decimals) {
    // Formatting alone rounds an exact half to the even neighbour, so 2.5 would print as "2".
    // Rounding first takes halves away from zero and gives "3".
    if (decimals == 0) value = std::round(value);
    return text(fmt::format("{:.{}f}", value, decimals));
}

QString targetText(double value, WorkoutMode mode) {
    switch (mode) {
    case WorkoutMode::Running: return pacePerMile(value) + QStringLiteral(" /mi");
    case WorkoutMode::Biking: return wholeText(value) + QStringLiteral(" W");
    case WorkoutMode::MockSwim: return {};
    }
    return {};
}

QString ftpDetail(const recording::FtpEstimate& e) {
    // Windows of a minute or more are shown in whole minutes by integer division: 1200 gives "20
    // min" and 45 gives "45 s".
    const QString window = e.window_seconds >= 60 ? QString::number(e.window_seconds / 60) + QStringLiteral(" min")
                                                  : QString::number(e.window_seconds) + QStringLiteral(" s");
    // A factor of 0.95 on a best of 250 W over 1200 seconds reads "95% of 250 W best 20 min".
    return wholeText(e.factor * 100) + QStringLiteral("% of ") + wholeText(e.best_watts) +
           QStringLiteral(" W best ") + window;
}

PanelSectionRow stepRow(const plan::PlanStep& step, int index, std::optional<WorkoutMode> mode) {
    PanelSectionRow row;
    row.id = index;
    // The index counts from 0 but the label from 1, so an unnamed step at index 2 is "Step 3"
    // while its row id stays 2.
    row.label = step.name ? QString::fromStdString(*step.name) : QStringLiteral("Step ") + QString::number(index + 1);
    row.value = rowLength(step) + QStringLiteral(" \u00B7 ") + rowTarget(step, mode);
    return row;
}

PanelContent simple(QString title, QString value, QString unit, QString detail) {
    PanelContent c;
    c.title = std::move(title);
    c.value = std::move(value);
    c.unit = std::move(unit);
    c.detail = std::move(detail);
    return c;
}

PanelContent mileage(double meters, bool fromMachine, const DistanceUnits& units) {
    // 5000 metres show as "5.00" in kilometres or "3.11" in miles.
    const double shown = meters / (units.km ? 1000.0 : plan_text::metersPerMile);
    PanelContent c = simple(QStringLiteral("Distance"), fixed(shown, 2),
                            units.km ? QStringLiteral("km") : QStringLiteral("mi"),
                            fromMachine ? QStringLiteral("from treadmill") : QStringLiteral("calculated from pace"));
    auto setKm = units.setKm;
    // The selected index and the test in the callback both rely on the label order, 0 for MI and 1
    // for KM; reordering the labels means changing both.
    c.segments = PanelSegments{{QStringLiteral("MI"), QStringLiteral("KM")}, units.km ? 1 : 0, [setKm](int i) {
                                   if (setKm) setKm(i == 1);
                               }};
    return c;
}

QString metresLeft(double meters, bool inMeters) {
    if (inMeters) return fixed(meters, 0) + QStringLiteral(" m");
    return fixed(meters / plan_text::metersPerMile, 2) + QStringLiteral(" mi");
}

// Outside a workout the panel exists only to show the virtual gear, and only while ERG is off. In
// a workout it needs biking mode, and then shows the target, the gear or "OFF", in that order of
// preference.
std::optional<PanelContent> ergPanel(bool workoutActive, std::optional<WorkoutMode> mode, const ErgReadout& erg) {
    if (!erg.available) return std::nullopt;
    const auto onShift = erg.onShift;
    const auto shiftNudge = [onShift] {
        return PanelNudge{[onShift] { if (onShift) onShift(-1); }, [onShift] { if (onShift) onShift(1); }};
    };
    // Reads the gear without testing it, so call it only where erg.gear is known to be set. It
    // captures by reference and must not leave this function.
    const auto gearContent = [&] {
        PanelContent c = simple(QStringLiteral("Erg off \u00B7 gear"), QString::number(*erg.gear), gearUnit(),
                                QStringLiteral("\u2212 / = or ride shifters"));
        c.nudge = shiftNudge();
        return c;
    };
    // Returns before the toggle is attached, so ERG cannot be switched from the panel outside a
    // workout.
    if (!workoutActive) {
        if (erg.engaged || !erg.gear) return std::nullopt;
        return gearContent();
    }
    if (mode != WorkoutMode::Biking) return std::nullopt;
    PanelContent c;
    if (erg.engaged) {
        c = simple(QStringLiteral("Erg"), QString::number(erg.targetWatts), QStringLiteral("W"));
        // The warning takes the place of the plan text, so a target the trainer has not taken is
        // not presented as a followed plan.
        if (erg.notApplied) {
            c.detail = QStringLiteral("not applied");
            c.detailAlert = true;
        } else if (!erg.manual) {
            // The sign is printed for positive offsets too: 10 reads "plan +10 W", -5 reads "plan
            // -5 W", and 0 just "plan".
            c.detail = erg.offset != 0 ? text(fmt::format("plan {:+d} W", erg.offset)) : QStringLiteral("plan");
        }
        const auto onAdjust = erg.onAdjust;
        // Each press asks for a change of 5 watts, not for a new target.
        c.nudge = PanelNudge{[onAdjust] { if (onAdjust) onAdjust(-5); }, [onAdjust] { if (onAdjust) onAdjust(5); }};
    } else if (erg.gear) {
        c = gearContent();
    } else {
        c = simple(QStringLiteral("Erg"), QStringLiteral("OFF"), {});
    }
    // Set after the branches, because each of them assigns the whole content and would wipe a
    // toggle set earlier.
    c.toggle = PanelToggle{erg.engaged, erg.onToggle};
    return c;
}

}  // namespace panel_parts
