#pragma once
// What the simulated radio was asked to do, in order, for tests to assert on.
#include <QByteArray>
#include <QList>

#include "Bluetooth/BleTypes.hpp"

struct SimCall {
    enum class Kind {
        StartScan,
        StopScan,
        RetrieveConnected,
        Retrieve,
        Connect,
        Cancel,
        DiscoverServices,
        DiscoverCharacteristics,
        Read,
        Notify,
        Write,
    };
    Kind kind = Kind::StartScan;
    double at = 0.0;        // the simulation clock when the call was made
    DeviceId device;        // empty for scan calls
    BleUuid service;
    BleUuid characteristic;
    QList<BleUuid> uuids;   // services or characteristics asked for
    bool all = false;       // characteristic discovery without a list
    bool enabled = false;   // notifications switched on
    QByteArray value;       // written bytes
    BleWriteType writeType = BleWriteType::WithResponse;
    bool refused = false;   // the device refused the write
};

using SimJournal = QList<SimCall>;
