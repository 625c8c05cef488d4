#pragma once
// Which Bluetooth central the application runs on: the real radio, or the simulated devices when asked for
// (`--simulate`, PEDALWICK_SIMULATE=1) or when the computer has no Bluetooth adapter.
#include <QString>
#include <functional>
#include <memory>

class BleCentral;
class Clock;
class Scheduler;

struct RadioChoice {
    bool simulated = false;
    QString reason;  // logged at start-up
    // Simulated only because no adapter was found: an adapter that appears later is used.
    bool adapterFallback = false;
};

// `simulateAsked` is the --simulate option, `simulateVariable` the value of PEDALWICK_SIMULATE (empty when
// unset); `adapterPresent` is asked only when the simulated devices were not asked for.
RadioChoice chooseRadio(bool simulateAsked, const QString& simulateVariable,
                        const std::function<bool()>& adapterPresent);

// The chosen central; the simulated one streams its devices' readings on the real clock, its trainer as often
// a second as PEDALWICK_SIM_TRAINER_HZ says (once when unset).
std::unique_ptr<BleCentral> makeRadio(const RadioChoice& choice, Scheduler& scheduler, const Clock& clock);
