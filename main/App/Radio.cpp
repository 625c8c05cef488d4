/*
 * Chooses between real Bluetooth and simulated devices, then builds the matching BleCentral. An
 * explicit wish comes first, and adapterPresent is called only when there is none.
 */
#include "App/Radio.hpp"

#include "App/AdapterFallbackCentral.hpp"
#include "Bluetooth/QtBleCentral.hpp"
#include "Simulation/SimCatalog.hpp"
#include "Simulation/SimTrainer.hpp"
#include "Simulation/SimulatedCentral.hpp"

RadioChoice chooseRadio(bool simulateAsked, const QString& simulateVariable,
                        const std::function<bool()>& adapterPresent) {
    if (simulateAsked) {
        return {true, QStringLiteral("Simulated devices: started with --simulate")};
    }
    // Only exactly "1" counts; "true" or "0" goes on to the adapter check.
    if (simulateVariable == QStringLiteral("1")) return {true, QStringLiteral("Simulated devices: PEDALWICK_SIMULATE=1")};
    if (!adapterPresent()) return {true, QStringLiteral("No Bluetooth adapter: offering simulated devices"), true};
    return {false, QStringLiteral("Bluetooth adapter found")};
}

std::unique_ptr<BleCentral> makeRadio(const RadioChoice& choice, Scheduler& scheduler, const Clock& clock) {
    if (!choice.simulated) return std::make_unique<QtBleCentral>();
    auto central = std::make_unique<SimulatedCentral>(scheduler, clock);
    simcatalog::addStandardDevices(*central);
    // A setting of the simulation: how often the trainer notifies (real trainers send 1 to 4 times a second).
    bool isNumber = false;
    const double rate = qEnvironmentVariable("PEDALWICK_SIM_TRAINER_HZ").toDouble(&isNumber);
    // An unset or unreadable number leaves isNumber false, and the trainer keeps its own rate.
    if (auto* trainer = central->deviceAs<SimTrainer>(simcatalog::trainer()); trainer && isNumber) {
        trainer->setNotificationsPerSecond(rate);
    }
    if (!choice.adapterFallback) return central;
    // The simulation is wrapped together with a factory, so no QtBleCentral is made at this point.
    return std::make_unique<AdapterFallbackCentral>(std::move(central), [] { return std::make_unique<QtBleCentral>(); });
}
