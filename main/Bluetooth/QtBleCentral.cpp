/*
 * Joins Qt's discovery agent, a BluezObjects mirror and one QtBleLink for a requested device
 * behind the BleCentral interface. Results go out through the event loop, by post or queued
 * connections, so callers are not called back from within their own call. A link stays in links_
 * from connectPeripheral until it fails, drops or is cancelled; a cancelled one moves to closing_
 * until it reports closed, and a new link to the same device is held back meanwhile.
 * updateDiscovery decides whether the agent runs, for a requested scan as well as for links
 * waiting for their device.
 */
#include "Bluetooth/QtBleCentral.hpp"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QDBusConnection>
#include <QDBusMessage>

#include "Bluetooth/BluezObjects.hpp"
#include "Bluetooth/QtBleLink.hpp"
#include "Bluetooth/QtBleMapping.hpp"
#include "Support/AppLog.hpp"
#include "util/rounding.hpp"

namespace {

constexpr int kPresenceTimeoutMs = 1500;
// Applies to each blocking call in the destructor: three links that are up and get no answer hold
// it for up to 3 × 1000 ms = 3 s.
constexpr int kTeardownTimeoutMs = 1000;

}  // namespace

QtBleCentral::QtBleCentral(QObject* parent, double resolveTimeoutSeconds)
    : BleCentral(parent), resolveTimeoutSeconds_(resolveTimeoutSeconds) {
    bluez_ = new BluezObjects(QDBusConnection::systemBus(), this);
    connect(bluez_, &BluezObjects::stateChanged, this, &QtBleCentral::onAdapterState);
    connect(bluez_, &BluezObjects::deviceSeen, this, &QtBleCentral::onSeen);
    connect(bluez_, &BluezObjects::deviceConnectionChanged, this, &QtBleCentral::onBluezConnection);

    agent_ = new QBluetoothDeviceDiscoveryAgent(this);
    // Zero removes the time limit: discovery runs until it is stopped.
    agent_->setLowEnergyDiscoveryTimeout(0);
    connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &QtBleCentral::onFound);
    // Updates take the same path as first findings, so a name that arrives later is still
    // remembered.
    connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { onFound(info); });
    connect(agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [this](QBluetoothDeviceDiscoveryAgent::Error) {
                // Clearing the flag lets the next updateDiscovery start the agent again; scanning_
                // is left as it is, and nothing restarts the agent from here.
                agentRunning_ = false;
                appWarn(qtble::logTarget, QStringLiteral("Scanning stopped: ") + agent_->errorString());
            });
    connect(agent_, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] { agentRunning_ = false; });
    connect(agent_, &QBluetoothDeviceDiscoveryAgent::canceled, this, [this] { agentRunning_ = false; });

    // While BlueZ has not answered yet the state is unknown; like the platform's central, the first report
    // waits for the answer (`onAdapterState`) instead of showing "unknown" for a moment.
    const AdapterState initial = state();
    // Posted rather than emitted, so that whoever creates the central can connect to its signals
    // first.
    if (initial != AdapterState::Unknown) post([this, initial] { emit stateUpdated(initial); });
}

QtBleCentral::~QtBleCentral() {
    // BlueZ keeps a link up after the program that asked for it is gone, and a request sent on the way out may
    // never leave: every link still up is ended here and now.
    for (const auto* links : {&links_, &closing_}) {
        // The links and bluez_ are children of this object and are deleted after this body has
        // run, so both can still be used here.
        for (QtBleLink* link : *links) {
            if (!link->isUp()) continue;
            const std::optional<BluezDevice> device = bluez_->model().device(link->address());
            // The call needs the device's object path; without an entry in the model there is no
            // object to address.
            if (!device) continue;
            const QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.bluez"), device->path, QStringLiteral("org.bluez.Device1"), QStringLiteral("Disconnect"));
            QDBusConnection::systemBus().call(call, QDBus::Block, kTeardownTimeoutMs);
        }
    }
}

bool QtBleCentral::adapterPresent() {
    return BluezObjects::adapterPresent(QDBusConnection::systemBus(), kPresenceTimeoutMs);
}

AdapterState QtBleCentral::state() const {
    return bluez_->state();
}

void QtBleCentral::post(std::function<void()> work) {
    // Using this object as the context drops queued work if the central is destroyed first. The
    // work runs later, so it has to capture values, not pointers to links that may be deleted by
    // then.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void QtBleCentral::onAdapterState(AdapterState state) {
    // Discovery does not survive the adapter going off, so the flag is cleared without a stop().
    // scanning_ stays set: once the adapter is on again, updateDiscovery resumes an open scan
    // without a new startScan.
    if (state != AdapterState::PoweredOn) agentRunning_ = false;
    post([this, state] { emit stateUpdated(state); });
    updateDiscovery();
}

void QtBleCentral::startScan() {
    // A request made while the adapter is off is dropped, not remembered.
    if (state() != AdapterState::PoweredOn) return;
    scanning_ = true;
    // Devices are reported once per scan; emptying the set lets a new scan report them again.
    reportedThisScan_.clear();
    // A fresh discovery run reports every device BlueZ holds, not just those whose advertisement changes.
    if (agentRunning_) {
        agent_->stop();
        // Cleared by hand so that updateDiscovery sees a stopped agent and starts a new run.
        agentRunning_ = false;
    }
    updateDiscovery();
}

void QtBleCentral::stopScan() {
    scanning_ = false;
    // The agent may keep running after this, if a link is waiting for its device.
    updateDiscovery();
}

void QtBleCentral::updateDiscovery() {
    const bool waiting = std::any_of(links_.begin(), links_.end(), [](const QtBleLink* l) { return l->isWaiting(); });
    // With scanning_ false, one link waiting and the adapter on, this is true: the agent runs,
    // while onFound reports nothing.
    const bool wanted = (scanning_ || waiting) && state() == AdapterState::PoweredOn;
    if (wanted && !agentRunning_) {
        // Set before start(), so that an error signalled during the call can clear it and is not
        // overwritten.
        agentRunning_ = true;
        agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    } else if (!wanted && agentRunning_) {
        agentRunning_ = false;
        agent_->stop();
    }
}

void QtBleCentral::onFound(const QBluetoothDeviceInfo& info) {
    // A bit test, not a comparison: devices that offer both classic Bluetooth and low energy pass,
    // purely classic ones do not.
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) return;
    const std::optional<DeviceId> id = qtble::deviceIdForAddress(info.address());
    if (!id) return;
    const std::optional<QString> name = qtble::peripheralName(info.name(), info.address());
    // Remembered before the scanning check, so the quiet scan for waiting links also supplies
    // names for peripheral().
    if (name) names_.insert(*id, *name);
    if (!scanning_ || reportedThisScan_.contains(*id)) return;
    // Devices connected at system level (also by this program) are not advertising; they are retrieved instead.
    const std::optional<BluezDevice> known = bluez_->model().device(info.address());
    // Skipped without being entered in reportedThisScan_, so a device that disconnects during the
    // scan can still be reported.
    if ((known && known->connected) || (linkFor(*id) && linkFor(*id)->isUp())) return;
    reportedThisScan_.insert(*id);

    BleAdvertisement advertisement;
    advertisement.localName = name;
    for (const QBluetoothUuid& uuid : info.serviceUuids()) advertisement.services.append(qtble::toBleUuid(uuid));
    const BlePeripheral found{*id, name};
    const int rssi = info.rssi();
    post([this, found, advertisement, rssi] { emit discovered(found, advertisement, rssi); });
}

void QtBleCentral::onSeen(const QBluetoothAddress& address) {
    const std::optional<DeviceId> id = qtble::deviceIdForAddress(address);
    if (!id) return;
    // Links in closing_ are not told, as they must not connect again. The link itself ignores a
    // sighting it is not waiting for.
    if (QtBleLink* link = links_.value(*id)) link->deviceSeen();
}

void QtBleCentral::onBluezConnection(const QBluetoothAddress& address, bool connected) {
    const std::optional<DeviceId> id = qtble::deviceIdForAddress(address);
    if (!id) return;
    if (QtBleLink* link = links_.value(*id)) {
        // The link's timer counts in milliseconds: the default of 30.0 s becomes 30000.
        link->bluezConnected(connected, rounding::to_int<int>(resolveTimeoutSeconds_ * 1000.0));
    }
}

QList<BlePeripheral> QtBleCentral::retrieveConnectedPeripherals(const QList<BleUuid>& services) {
    QList<BlePeripheral> found;
    for (const BluezDevice& device : bluez_->model().connectedDevices(services)) {
        if (const auto id = qtble::deviceIdForAddress(device.address)) {
            // Kept so that the name remains available when BlueZ no longer lists the device.
            if (device.name) names_.insert(*id, *device.name);
            found.append(peripheral(*id));
        }
    }
    return found;
}

QList<BlePeripheral> QtBleCentral::retrievePeripherals(const QList<DeviceId>& ids) {
    // Every Bluetooth address can be asked for: a connection request waits until the device is in reach.
    QList<BlePeripheral> found;
    for (const DeviceId& text : ids) {
        const auto address = qtble::addressForDeviceId(text);
        if (!address) continue;
        // Text that is no address is skipped, so the result can be shorter than the request. The
        // id is derived from the address again, which gives the form names_ is keyed with.
        found.append(peripheral(*qtble::deviceIdForAddress(*address)));
    }
    return found;
}

BlePeripheral QtBleCentral::peripheral(const DeviceId& id) const {
    BlePeripheral result{id, std::nullopt};
    if (const auto address = qtble::addressForDeviceId(id)) {
        // BlueZ's current name wins over the remembered one; with neither, the name stays empty.
        if (const auto device = bluez_->model().device(*address); device && device->name) result.name = device->name;
    }
    if (!result.name && names_.contains(id)) result.name = names_.value(id);
    return result;
}

QtBleLink* QtBleCentral::linkFor(const DeviceId& id) const {
    return links_.value(id, nullptr);
}

void QtBleCentral::connectPeripheral(const DeviceId& id) {
    const auto address = qtble::addressForDeviceId(id);
    // A repeated request changes nothing while a link exists. A cancelled link has already left
    // links_, so asking again right after a cancel creates a new one.
    if (!address || links_.contains(id)) return;
    auto* link = new QtBleLink(id, *address, this);
    links_.insert(id, link);
    connect(link, &QtBleLink::up, this, [this, link] {
        // The peripheral is built now because the link may be deleted before the posted work runs.
        // The captured pointer itself is valid here: the connection ends with the link.
        const BlePeripheral p = peripheral(link->id());
        post([this, p] { emit connected(p); });
    });
    connect(link, &QtBleLink::waitingChanged, this, &QtBleCentral::updateDiscovery);
    connect(link, &QtBleLink::servicesTimedOut, this, [this, link] {
        // Given up like a failed attempt: the link is released and the request ends.
        const BlePeripheral p = peripheral(link->id());
        const BleError error{QStringLiteral("Services not found within %1 s")
                                 .arg(rounding::to_int<qint64>(resolveTimeoutSeconds_)),
                             true};
        appWarn(qtble::logTarget, QStringLiteral("%1: %2").arg(link->address().toString(), error.description));
        // The time-out fires for a link that is not up, so the caller cannot count on a
        // disconnection; the failure is posted separately below.
        cancelConnection(link->id());
        post([this, p, error] { emit connectFailed(p, error); });
    });
    connect(link, &QtBleLink::attemptFailed, this, [this, link](const BleError& error) {
        const BlePeripheral p = peripheral(link->id());
        // Removed before the failure is posted, so a caller that answers connectFailed with a new
        // connectPeripheral does not run into the old entry.
        endLink(link);
        post([this, p, error] { emit connectFailed(p, error); });
    });
    connect(link, &QtBleLink::down, this, [this, link](bool askedFor) {
        const BlePeripheral p = peripheral(link->id());
        std::optional<BleError> error;
        // `askedFor` is true after release(). A dropped link is removed here and carries an error;
        // a released one is already in closing_ and is cleaned up when it reports closed.
        if (qtble::linkEnd(true, askedFor) == qtble::LinkEnd::Dropped) {
            error = BleError{qtble::droppedLinkDescription()};
            endLink(link);
        }
        post([this, p, error] { emit disconnected(p, error); });
    });
    // Queued to this object like the work given to post, so the order is kept: a value emitted
    // before the link went down reaches the caller before `disconnected`.
    connect(link, &QtBleLink::servicesDiscovered, this, &BleCentral::servicesDiscovered, Qt::QueuedConnection);
    connect(link, &QtBleLink::characteristicsDiscovered, this, &BleCentral::characteristicsDiscovered,
            Qt::QueuedConnection);
    connect(link, &QtBleLink::valueUpdated, this, &BleCentral::valueUpdated, Qt::QueuedConnection);
    connect(link, &QtBleLink::writeCompleted, this, &BleCentral::writeCompleted, Qt::QueuedConnection);
    connect(link, &QtBleLink::notifyStateUpdated, this, &BleCentral::notifyStateUpdated, Qt::QueuedConnection);
    // While an older link to the device is closing, the new one stays idle; the closed handler in
    // cancelConnection starts it.
    if (!closing_.contains(id)) startLink(link);
}

void QtBleCentral::startLink(QtBleLink* link) {
    link->request();
}

void QtBleCentral::cancelConnection(const DeviceId& id) {
    // Taken out first, so that from here on reads, writes and discoveries for this id find no link
    // and a new connection can be requested.
    QtBleLink* link = links_.take(id);
    if (!link) return;
    // A released link reports nothing more but the end of a link that was up.
    closing_.insert(id, link);
    connect(link, &QtBleLink::closed, this, [this, link] {
        const DeviceId id = link->id();
        // Two cancelled links can share an id: if a second was requested and cancelled while the
        // first was closing, the entry belongs to the second, and the first must leave it alone.
        if (closing_.value(id) == link) closing_.remove(id);
        link->deleteLater();
        if (QtBleLink* next = links_.value(id)) startLink(next);
    });
    link->release();
    // The released link no longer waits for its device, so discovery kept up on its behalf can
    // end.
    updateDiscovery();
}

void QtBleCentral::endLink(QtBleLink* link) {
    if (links_.value(link->id()) == link) links_.remove(link->id());
    // Deferred because this runs inside a signal of the link; deleting it at once would destroy
    // the emitter during its own call.
    link->deleteLater();
    updateDiscovery();
}

void QtBleCentral::discoverServices(const DeviceId& id, const QList<BleUuid>& services) {
    // Without a link the request is dropped and no signal answers it. The four methods below do
    // the same.
    if (QtBleLink* link = linkFor(id)) link->discoverServices(services);
}

void QtBleCentral::discoverCharacteristics(const DeviceId& id, const BleUuid& service,
                                           const std::optional<QList<BleUuid>>& only) {
    if (QtBleLink* link = linkFor(id)) link->discoverCharacteristics(service, only);
}

void QtBleCentral::readValue(const GattRef& characteristic) {
    if (QtBleLink* link = linkFor(characteristic.device)) link->readValue(characteristic);
}

void QtBleCentral::setNotifyValue(const GattRef& characteristic, bool enabled) {
    if (QtBleLink* link = linkFor(characteristic.device)) link->setNotifyValue(characteristic, enabled);
}

void QtBleCentral::writeValue(const GattRef& characteristic, const QByteArray& value, BleWriteType type) {
    if (QtBleLink* link = linkFor(characteristic.device)) link->writeValue(characteristic, value, type);
}
