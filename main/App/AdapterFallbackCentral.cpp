/*
 * Passes calls and signals through to one of two centrals: the simulated one at first, the real
 * one for good once `real_` is set. The switch needs two things, an adapter seen by BlueZ and no
 * simulated device linked. Either can come last, so the adapter's arrival, a disconnection and a
 * cancelled connection all lead to the same check.
 */
#include "App/AdapterFallbackCentral.hpp"

#include <QDBusConnection>
#include <QTimer>

#include "Bluetooth/BluezObjects.hpp"
#include "Simulation/SimulatedCentral.hpp"
#include "Support/AppLog.hpp"

AdapterFallbackCentral::AdapterFallbackCentral(std::unique_ptr<SimulatedCentral> simulated,
                                               std::function<std::unique_ptr<BleCentral>()> makeReal, QObject* parent)
    : BleCentral(parent), simulated_(std::move(simulated)), makeReal_(std::move(makeReal)) {
    relay(*simulated_);
    // Every disconnection may free the way for the real radio.
    connect(simulated_.get(), &BleCentral::disconnected, this, [this] { QTimer::singleShot(0, this, [this] { switchWhenFree(); }); });
    bluez_ = new BluezObjects(QDBusConnection::systemBus(), this);
    connect(bluez_, &BluezObjects::stateChanged, this, &AdapterFallbackCentral::adapterStateSeen);
}

// Defined here, where SimulatedCentral and BluezObjects are complete types; the header only
// declares them.
AdapterFallbackCentral::~AdapterFallbackCentral() = default;

BleCentral& AdapterFallbackCentral::active() const {
    if (real_) return *real_;
    return *simulated_;
}

// The check runs at each signal, not when the connections are made, so the simulated central falls
// silent as soon as `real_` is set, without being disconnected.
void AdapterFallbackCentral::relay(BleCentral& from) {
    // Only the radio in use speaks for this central.
    const auto speaking = [this, &from] { return &from == &active(); };
    connect(&from, &BleCentral::stateUpdated, this, [this, speaking](AdapterState s) {
        if (speaking()) emit stateUpdated(s);
    });
    connect(&from, &BleCentral::discovered, this, [this, speaking](const BlePeripheral& p, const BleAdvertisement& a, int rssi) {
        if (speaking()) emit discovered(p, a, rssi);
    });
    connect(&from, &BleCentral::connected, this, [this, speaking](const BlePeripheral& p) {
        if (speaking()) emit connected(p);
    });
    connect(&from, &BleCentral::connectFailed, this, [this, speaking](const BlePeripheral& p, const std::optional<BleError>& e) {
        if (speaking()) emit connectFailed(p, e);
    });
    connect(&from, &BleCentral::disconnected, this, [this, speaking](const BlePeripheral& p, const std::optional<BleError>& e) {
        if (speaking()) emit disconnected(p, e);
    });
    connect(&from, &BleCentral::servicesDiscovered, this,
            [this, speaking](const DeviceId& id, const QList<BleUuid>& s, const std::optional<BleError>& e) {
                if (speaking()) emit servicesDiscovered(id, s, e);
            });
    connect(&from, &BleCentral::characteristicsDiscovered, this,
            [this, speaking](const DeviceId& id, const BleUuid& s, const QList<BleCharacteristic>& c, const std::optional<BleError>& e) {
                if (speaking()) emit characteristicsDiscovered(id, s, c, e);
            });
    connect(&from, &BleCentral::valueUpdated, this,
            [this, speaking](const GattRef& r, const std::optional<QByteArray>& v, const std::optional<BleError>& e) {
                if (speaking()) emit valueUpdated(r, v, e);
            });
    connect(&from, &BleCentral::writeCompleted, this, [this, speaking](const GattRef& r, const std::optional<BleError>& e) {
        if (speaking()) emit writeCompleted(r, e);
    });
    connect(&from, &BleCentral::notifyStateUpdated, this,
            [this, speaking](const GattRef& r, bool enabled, const std::optional<BleError>& e) {
                if (speaking()) emit notifyStateUpdated(r, enabled, e);
            });
}

void AdapterFallbackCentral::cancelConnection(const DeviceId& id) {
    active().cancelConnection(id);
    // Checks for itself rather than count on a disconnected signal to follow, and from the event
    // loop, after the caller has finished.
    if (!real_) QTimer::singleShot(0, this, [this] { switchWhenFree(); });
}

void AdapterFallbackCentral::adapterStateSeen() {
    // Of all BlueZ's state changes, only the first that shows an adapter path gets past this line.
    if (real_ || adapterSeen_ || bluez_->model().adapterPath().isEmpty()) return;
    adapterSeen_ = true;
    appInfo("ble", QStringLiteral("Bluetooth adapter appeared"));
    switchWhenFree();
    // A switch has already emitted radioChanged; without one, this tells listeners that
    // adapterWaiting() has become true.
    if (!real_) emit radioChanged();  // the simulated devices stay until they are disconnected
}

void AdapterFallbackCentral::switchWhenFree() {
    // Several queued checks can be waiting; once one has switched, the rest return here.
    if (real_ || !adapterSeen_) return;
    if (simulated_->anyLinked()) return;
    // Stopped while `real_` is still empty, so what the simulated central signals during these two
    // calls is still relayed.
    simulated_->stopScan();
    simulated_->withdrawPending();
    real_ = makeReal_();
    relay(*real_);
    // This can run inside a stateChanged signal of `bluez_` itself, so deletion waits for the
    // event loop. The pointer can be cleared at once because adapterStateSeen tests `real_` before
    // it uses it.
    bluez_->deleteLater();
    bluez_ = nullptr;
    appInfo("ble", QStringLiteral("Bluetooth adapter found: using real devices"));
    emit radioChanged();
    // The real radio reports its state on its own (queued); the store takes it from there.
}
