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
    bool acceptsWrite(const BleUuid& service, const BleUuid& characteristic) const override;
    double answerDelaySeconds() const override { return answerDelay_; }
    void delivered(const BleUuid& service, const BleUuid& characteristic) override;

    bool controlGranted() const { return controlPoint_.controlGranted(); }
    // Switches how the control point answers (refusals, a garbled answer, silence).
    void setControlReply(SimControlReply reply) { controlPoint_.setReply(reply); }
    // Makes the control point accept only writes without response, as some trainers do.
    void offerControlPointWithoutResponseOnly();
    // How often the trainer sends its Indoor Bike Data (once a second unless set); a rate that is not a
    // positive number keeps the rate it had. Takes effect at the next subscription.
    void setNotificationsPerSecond(double rate);
    // A strict trainer refuses a control point write while its answer to the previous one is not sent yet,
    // and answers `answerDelay` seconds after a write.
    void setStrict(bool strict, double answerDelay = 0.1);
    // Takes control away (Fitness Machine Status "Control Permission Lost"): the next requests need control again.
    SimNotification withdrawControl();

private:
    SimWorld& world_;
    SimControlPoint controlPoint_{world_};
    double startedAt_ = 0.0;
    bool strict_ = false;
    double answerDelay_ = 0.0;
    bool answerOwed_ = false;
};
