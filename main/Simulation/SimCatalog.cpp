/*
 * Builds the fixed set of simulated devices and hands them to a central. Each id function derives
 * its id from a constant number, so a caller can address a device at any time without holding a
 * pointer to it. addStandardDevices creates the devices under those same ids, connects the ones
 * that measure something to the central's one SimWorld, and passes ownership of each to the
 * central.
 */
#include "Simulation/SimCatalog.hpp"

#include "Simulation/SimSensors.hpp"
#include "Simulation/SimTrainer.hpp"
#include "Simulation/SimulatedCentral.hpp"

namespace simcatalog {

namespace {
// The number is padded to four decimal digits: 1 gives an id starting 5E1A0001, and 10 gives
// 5E1A0010, not 5E1A000A. Two devices must not share a number, or their ids would be equal.
DeviceId numbered(int n) { return QStringLiteral("5E1A%1-51A1-4000-8000-00000000D0E0").arg(n, 4, 10, QLatin1Char('0')); }
}  // namespace

DeviceId trainer() { return numbered(1); }
DeviceId heartStrap() { return numbered(2); }
DeviceId powerMeter() { return numbered(3); }
DeviceId cadenceSensor() { return numbered(4); }
DeviceId footpod() { return numbered(5); }
DeviceId treadmill() { return numbered(6); }
DeviceId rower() { return numbered(7); }
DeviceId rideLeft() { return numbered(8); }
DeviceId rideRight() { return numbered(9); }
DeviceId keyboard() { return numbered(10); }
DeviceId heldStrap() { return numbered(11); }

QString simulatedMark() { return QStringLiteral(" (simulated)"); }

void addStandardDevices(SimulatedCentral& central, bool markNames) {
    const auto name = [&](const char* text) { return QString::fromUtf8(text) + (markNames ? simulatedMark() : QString()); };
    SimWorld& world = central.world();
    central.addDevice(std::make_unique<SimTrainer>(trainer(), name("KICKR CORE 5A1B"), world));
    central.addDevice(std::make_unique<SimHeartStrap>(heartStrap(), name("HRM-Pro 41C2"), world));
    central.addDevice(std::make_unique<SimPowerMeter>(powerMeter(), name("ASSIOMA DUO 0F7E"), world));
    central.addDevice(std::make_unique<SimCadenceSensor>(cadenceSensor(), name("Wahoo CADENCE 3B1F"), world));
    central.addDevice(std::make_unique<SimFootpod>(footpod(), name("Stryd 9C44"), world));
    central.addDevice(std::make_unique<SimTreadmill>(treadmill(), name("Horizon T202 66E0"), world));
    central.addDevice(std::make_unique<SimRower>(rower(), name("WaterRower S4 2C9D"), world));
    // Both units carry the same name, so only the id and the side tell them apart.
    central.addDevice(std::make_unique<SimZwiftRide>(rideLeft(), name("Zwift Ride"), SimZwiftRide::Side::Left));
    central.addDevice(std::make_unique<SimZwiftRide>(rideRight(), name("Zwift Ride"), SimZwiftRide::Side::Right));
    central.addDevice(std::make_unique<SimKeyboard>(keyboard(), name("K380 Keyboard")));
    // The flag has to be set before the move, because `held` is null afterwards.
    auto held = std::make_unique<SimHeartStrap>(heldStrap(), name("TICKR FIT 7D21"), world);
    held->heldByOther = true;
    central.addDevice(std::move(held));
}

}  // namespace simcatalog
