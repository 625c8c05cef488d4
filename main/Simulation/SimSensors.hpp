#pragma once
// The simulated sensors and machines other than the bike trainer. Each sets up its advertisement and GATT
// table in its constructor and builds its packets by hand (SimPackets).
#include "Simulation/SimDevice.hpp"
#include "Simulation/SimWorld.hpp"

class SimHeartStrap : public SimDevice {
public:
    SimHeartStrap(DeviceId id, std::optional<QString> name, SimWorld& world);
    QByteArray sample(const BleUuid& characteristic, double now) override;

private:
    SimWorld& world_;
};

// Crank revolutions and the time of the last crank event, as a CSC or power sensor counts them.
class SimCrank {
public:
    // Advances to `now` at `rpm` and answers (revolutions, last event time in 1/1024 s), both wrapping at 16 bits.
    std::pair<std::uint16_t, std::uint16_t> advance(double now, double rpm);

private:
    double revolutions_ = 0.0;
    double lastEventAt_ = 0.0;
    std::optional<double> lastAt_;
};

class SimPowerMeter : public SimDevice {
public:
    SimPowerMeter(DeviceId id, std::optional<QString> name, SimWorld& world);
    QByteArray sample(const BleUuid& characteristic, double now) override;

private:
    SimWorld& world_;
    SimCrank crank_;
};

class SimCadenceSensor : public SimDevice {
public:
    SimCadenceSensor(DeviceId id, std::optional<QString> name, SimWorld& world);
    QByteArray sample(const BleUuid& characteristic, double now) override;

private:
    SimWorld& world_;
    SimCrank crank_;
};

class SimFootpod : public SimDevice {
public:
    SimFootpod(DeviceId id, std::optional<QString> name, SimWorld& world);
    QByteArray sample(const BleUuid& characteristic, double now) override;
    void restartCounters() override { meters_ = 0.0; }

private:
    SimWorld& world_;
    double meters_ = 0.0;
    std::optional<double> lastAt_;
};

// A treadmill: Treadmill Data with belt speed, incline and its own distance counter, which restarts at 0 when
// the treadmill is started again (`restartCounters`). Its control point answers but a bike trainer's commands
// are not supported.
class SimTreadmill : public SimDevice {
public:
    SimTreadmill(DeviceId id, std::optional<QString> name, SimWorld& world);
    QByteArray sample(const BleUuid& characteristic, double now) override;
    QList<SimNotification> written(const BleUuid& service, const BleUuid& characteristic, const QByteArray& value,
                                   double now) override;
    void restartCounters() override { meters_ = 0.0; }

private:
    SimWorld& world_;
    double meters_ = 0.0;
    std::optional<double> lastAt_;
};

// A rowing machine on the Fitness Machine service (Rower Data): not a bike trainer.
class SimRower : public SimDevice {
public:
    SimRower(DeviceId id, std::optional<QString> name, SimWorld& world);
    QByteArray sample(const BleUuid& characteristic, double now) override;
    QList<SimNotification> written(const BleUuid& service, const BleUuid& characteristic, const QByteArray& value,
                                   double now) override;

private:
    SimWorld& world_;
    std::uint16_t strokes_ = 0;
};

// One unit of a Zwift Ride handlebar controller. It answers the "RideOn" handshake on its sync TX
// characteristic and sends keep-alives on its async characteristic; button messages come from `press`.
class SimZwiftRide : public SimDevice {
public:
    enum class Side { Left, Right };
    SimZwiftRide(DeviceId id, std::optional<QString> name, Side side);
    QByteArray sample(const BleUuid& characteristic, double now) override;
    QList<SimNotification> written(const BleUuid& service, const BleUuid& characteristic, const QByteArray& value,
                                   double now) override;

    // The button message for the given held buttons (and paddle), to be sent on the async characteristic.
    SimNotification press(std::uint32_t heldBits, std::optional<std::pair<int, int>> paddle = std::nullopt) const;
    Side side() const { return side_; }
    bool handshakeReceived() const { return handshake_; }

private:
    Side side_;
    bool handshake_ = false;
};

// A device that is no fitness equipment (a keyboard): listed only when all devices are shown.
class SimKeyboard : public SimDevice {
public:
    SimKeyboard(DeviceId id, std::optional<QString> name);
};
