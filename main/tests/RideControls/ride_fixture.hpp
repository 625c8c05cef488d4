#pragma once
// A sensor store on the simulated radio with helpers for what reaches the trainer's control point and the
// Zwift Ride units.
#include <QCoreApplication>
#include <QKeyEvent>

#include "SensorStore/store_fixture.hpp"
#include "Simulation/SimSensors.hpp"
#include "Simulation/SimTrainer.hpp"

class RideTest : public StoreTest {
protected:
    void SetUp() override {
        launch();
        settle();
    }

    // The control-point writes since the journal was last cleared, each as its hexadecimal bytes.
    QStringList controlWrites() const {
        QStringList out;
        for (const SimCall& c : central->calls(SimCall::Kind::Write)) {
            if (c.characteristic == BleUuid::fromShort(0x2AD9)) out << QString::fromLatin1(c.value.toHex());
        }
        return out;
    }
    // Only the op codes of those writes.
    QStringList controlOps() const {
        QStringList out;
        for (const QString& w : controlWrites()) out << w.left(2);
        return out;
    }
    void indoorBikeData(std::optional<double> kmh, std::optional<std::int16_t> watts = 180) {
        simpackets::IndoorBikeFields f;
        f.speedKmh = kmh;
        f.cadenceRpm = 90;
        f.watts = watts;
        sendPacket(simcatalog::trainer(), 0x1826, 0x2AD2, simpackets::indoorBikeData(f));
    }
    // A key press as the application dispatches it; answers whether something consumed it.
    bool pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QObject view;
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        return QCoreApplication::sendEvent(&view, &press);
    }
    SimZwiftRide& ride(const DeviceId& id) { return *central->deviceAs<SimZwiftRide>(id); }
    // The unit sends the message for these held buttons (and paddle).
    void hold(const DeviceId& unit, std::uint32_t buttons, std::optional<std::pair<int, int>> paddle = std::nullopt) {
        central->send(unit, ride(unit).press(buttons, paddle));
        scheduler.runDue();
    }
    // The grade the simulated trainer was last set to, in percent.
    double trainerGrade() { return central->world().gradePercent(); }
    // Writes the trainer refused (a strict trainer refuses one sent while a request is unanswered).
    int refusedWrites() const {
        int n = 0;
        for (const SimCall& c : central->calls(SimCall::Kind::Write)) n += c.refused ? 1 : 0;
        return n;
    }
};

// The same ride on a lenient trainer and on a strict one.
class RideOnEitherTrainer : public RideTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        strictTrainer = GetParam();
        RideTest::SetUp();
    }
    void TearDown() override { EXPECT_EQ(refusedWrites(), 0) << "one control point request at a time"; }
};
