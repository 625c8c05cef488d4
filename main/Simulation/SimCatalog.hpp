#pragma once
// The standard set of simulated devices: a bike trainer, a heart-rate strap, a power meter, a cadence sensor,
// a footpod, a treadmill, a rower, both Zwift Ride units, a keyboard (no fitness device) and a heart-rate strap
// already held by another application.
#include "Bluetooth/BleTypes.hpp"

class SimulatedCentral;

namespace simcatalog {

DeviceId trainer();
DeviceId heartStrap();
DeviceId powerMeter();
DeviceId cadenceSensor();
DeviceId footpod();
DeviceId treadmill();
DeviceId rower();
DeviceId rideLeft();
DeviceId rideRight();
DeviceId keyboard();
DeviceId heldStrap();

// What marks a simulated device's name, so that nobody mistakes it for real equipment.
QString simulatedMark();

// Adds every standard device to the central. With `markNames` each name ends in the simulated mark.
void addStandardDevices(SimulatedCentral& central, bool markNames = true);

}  // namespace simcatalog
