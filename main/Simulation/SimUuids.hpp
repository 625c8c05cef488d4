#pragma once
// The fitness machine service and characteristics the simulated trainers and treadmills offer.

#include "Bluetooth/BleTypes.hpp"

namespace simuuids {

inline const BleUuid fitnessMachine = BleUuid::fromShort(0x1826);
inline const BleUuid indoorBikeData = BleUuid::fromShort(0x2AD2);
inline const BleUuid controlPoint = BleUuid::fromShort(0x2AD9);
inline const BleUuid machineStatus = BleUuid::fromShort(0x2ADA);

}  // namespace simuuids
