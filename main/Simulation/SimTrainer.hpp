#pragma once
// A simulated smart bike trainer: the Fitness Machine service with Indoor Bike Data and a control point, and
// Device Information. It answers its control point as the Fitness Machine standard says and holds ERG targets
// through the shared rider model.
#include "Simulation/SimControlPoint.hpp"
#include "Simulation/SimDevice.hpp"
#include "Simulation/SimWorld.hpp"

class SimTrainer : public SimDevice {
public:
    SimTrainer(DeviceId id, std::optional<QString> name, SimWorld& world);

    QByteArray sample(const BleUuid& characteristic, double now) override;
    QList<SimNotification> written(const BleUuid& service, const BleUuid& characteristic, const QByteArray& value,
                                   double now) override;
    void linkChanged(bool up, double now) override;

    bool controlGranted() const { return controlPoint_.controlGranted(); }
    // Switches how the control point answers (refusals, a garbled answer, silence).
    void setControlReply(SimControlReply reply) { controlPoint_.setReply(reply); }
    // Makes the control point accept only writes without response, as some trainers do.
    void offerControlPointWithoutResponseOnly();
    // How often the trainer sends its Indoor Bike Data (once a second unless set); a rate that is not a
    // positive number keeps the rate it had. Takes effect at the next subscription.
    void setNotificationsPerSecond(double rate);

private:
    SimWorld& world_;
    SimControlPoint controlPoint_{world_};
    double startedAt_ = 0.0;
};
