/*
 * Rebuilds the panels' whole input on every change instead of patching parts of it. update gathers
 * the current values together with callbacks that act on the store or the settings, whose change
 * notices lead back to update. The clock peek is held here and not in the store, so its callback
 * has to call update itself.
 */
#include "Window/PanelFeed.hpp"

#include "Panels/PanelsModel.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/DistanceUnit.hpp"


PanelFeed::PanelFeed(SensorStore& sensors, Settings& settings, PanelsModel& panels, QObject* parent)
    : QObject(parent), sensors_(sensors), settings_(settings), panels_(panels) {
    // The braced list needs one common pointer type, so a signal with other parameters must be
    // connected separately.
    for (auto signal : {&SensorStore::snapshotChanged, &SensorStore::ergAvailableChanged, &SensorStore::ergEngagedChanged,
                        &SensorStore::ergNotAppliedChanged,
                        &SensorStore::ergTargetWattsChanged, &SensorStore::ergOffsetWattsChanged,
                        &SensorStore::stepSoundChanged, &SensorStore::gearChanged, &SensorStore::gearingActiveChanged,
                        &SensorStore::planChanged}) {
        connect(&sensors_, signal, this, &PanelFeed::update);
    }
    settings_.watch(distanceUnitKmKey.name, this, [this] { update(); });
    update();
}

void PanelFeed::update() {
    // A new or ended plan never starts with its clock peeked.
    const bool planRunning = sensors_.snapshot().planActive && !sensors_.snapshot().planFinished;
    if (planRunning != planRunning_) {
        planRunning_ = planRunning;
        peekHeld_ = false;
    }
    ErgReadout erg;
    erg.available = sensors_.ergAvailable();
    erg.engaged = sensors_.ergEngaged();
    erg.targetWatts = sensors_.ergTargetWatts();
    erg.notApplied = sensors_.ergNotApplied();
    erg.manual = !sensors_.followingPlan();
    erg.offset = sensors_.ergOffsetWatts();
    // The callbacks capture `this`, so they must not run once the feed is gone.
    erg.onToggle = [this] { sensors_.toggleErgEngaged(); };
    erg.onAdjust = [this](int watts) { sensors_.adjustErgTarget(watts); };
    // Without active gearing the gear keeps the default of ErgReadout.
    if (sensors_.gearingActive()) erg.gear = sensors_.gear();
    erg.onShift = [this](int gears) { sensors_.shiftGear(gears); };
    DistanceUnits units;
    units.km = settings_.value(distanceUnitKmKey);
    units.setKm = [this](bool km) { settings_.set(distanceUnitKmKey, km); };
    StepSound sound;
    sound.on = sensors_.stepSound();
    sound.toggle = [this] { sensors_.setStepSound(!sensors_.stepSound()); };
    ClockPeek peek;
    peek.held = peekHeld_;
    peek.hold = [this](bool held) {
        // A repeated value stops here, which spares the panels a rebuild that would change
        // nothing.
        if (held == peekHeld_) return;
        peekHeld_ = held;
        update();
    };
    panels_.update(sensors_.snapshot(), erg, units, sound, peek);
}
