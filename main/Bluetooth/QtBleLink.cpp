/*
 * Takes one QLowEnergyController through connecting, service discovery, characteristic operations
 * and release. A failed attempt ends in attemptFailed or leaves the link waiting until deviceSeen
 * tries again. Once up, the first discoverServices explores the services with their details, and
 * requests made meanwhile are held until that is done. Reads, writes with response and
 * subscriptions are queued per service, because Qt's service errors do not name the characteristic
 * concerned. A released link still reports down if it was up, and finally closed, after which its
 * owner may delete it.
 */
#include "Bluetooth/QtBleLink.hpp"

#include <QBluetoothDeviceInfo>
#include <QLowEnergyDescriptor>
#include <QTimer>

#include "Bluetooth/QtBleMapping.hpp"
#include "Support/AppLog.hpp"

namespace {

BleError readError() { return BleError{QStringLiteral("The value could not be read.")}; }
BleError writeError() { return BleError{QStringLiteral("The value could not be written.")}; }
BleError missingCharacteristic() { return BleError{QStringLiteral("The characteristic is not available.")}; }

void warn(const QString& message) {
    appWarn(qtble::logTarget, message);
}

}  // namespace

QtBleLink::QtBleLink(DeviceId id, const QBluetoothAddress& address, QObject* parent)
    : QObject(parent), id_(std::move(id)), address_(address) {
    // The address alone is enough, so a device that no scan has found can still be requested.
    QBluetoothDeviceInfo info(address_, QString(), 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    controller_ = QLowEnergyController::createCentral(info, this);
    resolveTimer_ = new QTimer(this);
    resolveTimer_->setSingleShot(true);
    resolveTimer_->setTimerType(Qt::PreciseTimer);
    connect(resolveTimer_, &QTimer::timeout, this, [this] {
        // Checked again on expiry: a link that came up or was released meanwhile has nothing to
        // give up.
        if (!released_ && !up_) emit servicesTimedOut();
    });
    connect(controller_, &QLowEnergyController::connected, this, [this] {
        resolveTimer_->stop();
        attempting_ = false;
        up_ = true;
        if (!released_) emit up();
    });
    connect(controller_, &QLowEnergyController::disconnected, this, [this] {
        // Only a connection that was up can go down; the failure of an attempt is handled by
        // checkFailedAttempt.
        if (!up_) return;
        up_ = false;
        emit down(released_);
    });
    connect(controller_, &QLowEnergyController::stateChanged, this, &QtBleLink::onStateChanged);
    connect(controller_, &QLowEnergyController::errorOccurred, this, &QtBleLink::onControllerError);
    // Keeps the order of discovery, in which services are later answered. A UUID may occur twice,
    // when a device has two instances of a service.
    connect(controller_, &QLowEnergyController::serviceDiscovered, this,
            [this](const QBluetoothUuid& uuid) { serviceOrder_.append(qtble::toBleUuid(uuid)); });
    connect(controller_, &QLowEnergyController::discoveryFinished, this,
            [this] { onDiscoveryFinished(std::nullopt); });
}

QtBleLink::~QtBleLink() {
    // Service objects belong to the controller; drop them before it goes.
    services_.clear();
}

void QtBleLink::request() {
    // No sighting came before this attempt; checkFailedAttempt passes that on when it decides
    // between waiting and giving up.
    attempt(false);
}

void QtBleLink::attempt(bool followsSighting) {
    // Repeated sightings or requests must not call connectToDevice while an attempt is running or
    // the link is up.
    if (released_ || up_ || attempting_) return;
    if (waiting_) {
        // Cleared before the signal, because the central then looks through its links again to
        // decide whether discovery is still needed.
        waiting_ = false;
        emit waitingChanged();
    }
    attempting_ = true;
    attemptFollowsSighting_ = followsSighting;
    controller_->connectToDevice();
    // A device BlueZ does not know fails inside connectToDevice without a state change.
    if (controller_->state() == QLowEnergyController::UnconnectedState) QTimer::singleShot(0, this, &QtBleLink::checkFailedAttempt);
}

void QtBleLink::bluezConnected(bool connected, int resolveTimeoutMs) {
    if (!connected || up_ || released_) {
        resolveTimer_->stop();
        return;
    }
    // Counted from BlueZ's "connected", not from the request: a device out of reach may keep a request pending.
    if (!resolveTimer_->isActive()) resolveTimer_->start(resolveTimeoutMs);
}

void QtBleLink::deviceSeen() {
    if (waiting_) attempt(true);
}

void QtBleLink::release() {
    if (released_) return;
    released_ = true;
    // No waitingChanged here: the central's cancelConnection updates discovery itself after
    // release().
    waiting_ = false;
    if (controller_->state() == QLowEnergyController::UnconnectedState) {
        // An unconnected controller has no state change to come, so closed is raised here, after
        // release() has returned.
        QTimer::singleShot(0, this, &QtBleLink::closed);
        return;
    }
    // From here closed comes from onStateChanged, once the controller is unconnected.
    controller_->disconnectFromDevice();
}

void QtBleLink::onStateChanged(QLowEnergyController::ControllerState state) {
    if (state != QLowEnergyController::UnconnectedState) return;
    if (released_) {
        // The owner deletes the link on closed. Waiting a turn lets signals the controller sends
        // along with this change, such as disconnected, be handled first.
        QTimer::singleShot(0, this, &QtBleLink::closed);
        return;
    }
    checkFailedAttempt();
}

void QtBleLink::onControllerError(QLowEnergyController::Error error) {
    // Errors of a connection attempt are left to checkFailedAttempt. A discoveryFinished that
    // follows this error is ignored, as discovery_ has moved on by then.
    if (discovery_ == Discovery::Services && up_) {
        // BlueZ could not list the services: answer with what was found.
        onDiscoveryFinished(BleError{qtble::connectFailureDescription(error, controller_->errorString())});
    }
}

void QtBleLink::checkFailedAttempt() {
    // One failure can arrive here twice, from the state change and from the timer in attempt().
    // The first call clears attempting_, so the second returns.
    if (!attempting_ || released_ || up_ || controller_->state() != QLowEnergyController::UnconnectedState) return;
    attempting_ = false;
    const QLowEnergyController::Error error = controller_->error();
    if (qtble::afterFailedAttempt(error, attemptFollowsSighting_) == qtble::AfterFailure::WaitForDevice) {
        appInfo(qtble::logTarget, QStringLiteral("%1 is out of reach; connecting when it is seen").arg(address_.toString()));
        waiting_ = true;
        emit waitingChanged();
        return;
    }
    emit attemptFailed(BleError{qtble::connectFailureDescription(error, controller_->errorString())});
}

void QtBleLink::discoverServices(const QList<BleUuid>& wanted) {
    if (!up_ || released_) return;
    serviceRequests_.append(wanted);
    // One discovery serves any number of requests: two made before it ends lead to one discovery
    // and two answers. Once Done, a request is answered at once from the stored result, including
    // an earlier error.
    switch (discovery_) {
        case Discovery::NotStarted:
            discovery_ = Discovery::Services;
            controller_->discoverServices();
            break;
        case Discovery::Done:
            answerServiceRequests(discoveryError_);
            break;
        default:
            break;
    }
}

void QtBleLink::onDiscoveryFinished(const std::optional<BleError>& error) {
    // A discovery can finish twice, by an error and by the controller's own signal; the first one
    // counts.
    if (discovery_ != Discovery::Services) return;
    discoveryError_ = error;
    discovery_ = Discovery::Details;
    // The details of every service are discovered together, before anything else is asked of the controller:
    // QtBluetooth's BlueZ backend loses track of a service discovery that is queued behind a read or a write.
    for (const BleUuid& uuid : serviceOrder_) {
        auto entry = std::make_unique<ServiceEntry>();
        entry->uuid = uuid;
        entry->service = controller_->createServiceObject(qtble::toQtUuid(uuid), controller_);
        // A service without an object gets no entry but stays in serviceOrder_: it is still listed
        // among the services found, and its characteristics come out as an empty list.
        if (!entry->service) continue;
        services_.push_back(std::move(entry));
    }
    unsettledServices_ = static_cast<int>(services_.size());
    // The count is set and the signals are connected before any details are requested, since a
    // service may settle during that call.
    for (const auto& entry : services_) watchService(*entry);
    // With no services nothing would bring the count down to zero, so the discovery is completed
    // directly.
    if (unsettledServices_ == 0) {
        onServiceSettled();
        return;
    }
    // Values are not read during discovery; they are fetched through readValue when asked for.
    for (const auto& entry : services_) entry->service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
}

void QtBleLink::watchService(ServiceEntry& entry) {
    QLowEnergyService* service = entry.service;
    const BleUuid serviceUuid = entry.uuid;
    // Shared by the copies of `settle` in the two handlers below, so that a service counts once.
    // With two services, counting an error and an invalid state of the first would reach 0 while
    // the second is still being explored.
    auto settled = std::make_shared<bool>(false);
    auto settle = [this, settled] {
        if (*settled) return;
        *settled = true;
        --unsettledServices_;
        if (unsettledServices_ == 0) QTimer::singleShot(0, this, &QtBleLink::onServiceSettled);
    };
    connect(service, &QLowEnergyService::stateChanged, this, [settle](QLowEnergyService::ServiceState state) {
        // An invalid service settles too; otherwise one that fails would hold up the answer for
        // the others.
        if (state == QLowEnergyService::RemoteServiceDiscovered || state == QLowEnergyService::InvalidService) settle();
    });
    connect(service, &QLowEnergyService::characteristicChanged, this,
            [this, serviceUuid](const QLowEnergyCharacteristic& c, const QByteArray& value) {
                if (released_) return;
                emit valueUpdated(refFor(serviceUuid, c.uuid()), value, std::nullopt);
            });
    connect(service, &QLowEnergyService::characteristicRead, this,
            [this, serviceUuid](const QLowEnergyCharacteristic& c, const QByteArray& value) {
                // Looked up by UUID on arrival, not captured as a pointer, so a missing entry
                // shows up as null.
                ServiceEntry* e = entryFor(serviceUuid);
                const BleUuid uuid = qtble::toBleUuid(c.uuid());
                // A successful read names its characteristic, so that request is removed wherever
                // it stands. removeOne takes a single entry, leaving a second read of the same
                // characteristic pending.
                if (e) e->reads.removeOne(uuid);
                if (released_) return;
                emit valueUpdated(refFor(serviceUuid, c.uuid()), value, std::nullopt);
            });
    connect(service, &QLowEnergyService::characteristicWritten, this,
            [this, serviceUuid](const QLowEnergyCharacteristic& c, const QByteArray&) {
                ServiceEntry* e = entryFor(serviceUuid);
                const BleUuid uuid = qtble::toBleUuid(c.uuid());
                if (e) e->writes.removeOne(uuid);
                if (released_) return;
                emit writeCompleted(refFor(serviceUuid, c.uuid()), std::nullopt);
            });
    connect(service, &QLowEnergyService::descriptorWritten, this,
            [this, serviceUuid](const QLowEnergyDescriptor&, const QByteArray& value) {
                ServiceEntry* e = entryFor(serviceUuid);
                if (!e || e->subscriptions.isEmpty()) return;
                // The oldest request is taken, which relies on descriptor writes finishing in the
                // order they were issued.
                const BleUuid characteristic = e->subscriptions.dequeue();
                if (released_) return;
                // Notification and indication values both differ from CCCDDisable, so either one
                // reads as enabled.
                emit notifyStateUpdated(GattRef{id_, serviceUuid, characteristic},
                                        value != QLowEnergyCharacteristic::CCCDDisable, std::nullopt);
            });
    connect(service, &QLowEnergyService::errorOccurred, this,
            [this, serviceUuid, settle](QLowEnergyService::ServiceError error) {
                ServiceEntry* e = entryFor(serviceUuid);
                if (!e || released_) return;
                // The error tells the kind of operation but not the characteristic, so the oldest
                // queued request of that kind is taken as the failed one.
                switch (error) {
                    case QLowEnergyService::CharacteristicReadError:
                        if (!e->reads.isEmpty()) {
                            emit valueUpdated(GattRef{id_, serviceUuid, e->reads.dequeue()}, std::nullopt, readError());
                        }
                        break;
                    case QLowEnergyService::CharacteristicWriteError:
                        if (!e->writes.isEmpty()) {
                            emit writeCompleted(GattRef{id_, serviceUuid, e->writes.dequeue()}, writeError());
                        } else {
                            // Writes without response are not queued, so an empty queue means that
                            // one of them failed; there is no caller waiting, hence just a log
                            // entry.
                            warn(QStringLiteral("A write without response to %1 failed").arg(serviceUuid.text()));
                        }
                        break;
                    case QLowEnergyService::DescriptorWriteError:
                        if (e->subscriptions.isEmpty()) {
                            warn(QStringLiteral("Notifications of %1 could not be switched").arg(serviceUuid.text()));
                        } else {
                            const BleUuid characteristic = e->subscriptions.dequeue();
                            warn(QStringLiteral("Notifications of %1 could not be switched").arg(characteristic.text()));
                            emit notifyStateUpdated(GattRef{id_, serviceUuid, characteristic}, true,
                                                    BleError{QStringLiteral("Notifications could not be switched.")});
                        }
                        break;
                    default:
                        // Other errors matter while details are being discovered: a service that
                        // has not reached the discovered state is counted as finished, so the rest
                        // can be answered.
                        if (e->service->state() != QLowEnergyService::RemoteServiceDiscovered) settle();
                        break;
                }
            });
}

void QtBleLink::onServiceSettled() {
    if (discovery_ != Discovery::Details) return;
    // Set before the held requests run; otherwise discoverCharacteristics would put them back in
    // the list.
    discovery_ = Discovery::Done;
    // Services are answered before the held characteristic requests, so the caller learns of a
    // service before its contents.
    answerServiceRequests(discoveryError_);
    // The list is emptied first, so a request added while these run does not change the list being
    // walked.
    const auto waiting = std::exchange(afterDiscovery_, {});
    for (const auto& run : waiting) run();
}

void QtBleLink::answerServiceRequests(const std::optional<BleError>& error) {
    const auto requests = std::exchange(serviceRequests_, {});
    // A link that ended meanwhile answers nothing: the caller has its disconnection.
    if (released_ || !up_) return;
    for (const QList<BleUuid>& wanted : requests) {
        QList<BleUuid> found;
        for (const BleUuid& uuid : serviceOrder_) {
            // With services 180D, 180F and 180D discovered, an empty request yields 180D and 180F,
            // and a request for 180D and 1816 yields just 180D. A wanted service that is missing
            // is left out without an error.
            if ((wanted.isEmpty() || wanted.contains(uuid)) && !found.contains(uuid)) found.append(uuid);
        }
        emit servicesDiscovered(id_, found, error);
    }
}

void QtBleLink::discoverCharacteristics(const BleUuid& service, const std::optional<QList<BleUuid>>& only) {
    if (!up_ || released_) return;
    if (discovery_ != Discovery::Done) {
        // Held until discovery is done and then run through the same checks, so a link that ended
        // meanwhile gives no answer.
        afterDiscovery_.append([this, service, only] { discoverCharacteristics(service, only); });
        return;
    }
    QList<BleCharacteristic> found;
    // An unknown service is answered with an empty list and no error.
    if (ServiceEntry* entry = entryFor(service)) {
        for (const QLowEnergyCharacteristic& c : entry->service->characteristics()) {
            const BleUuid uuid = qtble::toBleUuid(c.uuid());
            // No list means no filter, whereas a list that is present but empty lets nothing
            // through.
            if (only && !only->contains(uuid)) continue;
            found.append(BleCharacteristic{uuid, qtble::propertyBits(c.properties())});
        }
    }
    emit characteristicsDiscovered(id_, service, found, std::nullopt);
}

void QtBleLink::readValue(const GattRef& ref) {
    ServiceEntry* entry = nullptr;
    const auto characteristic = characteristicFor(ref, &entry);
    if (!characteristic) {
        emit valueUpdated(ref, std::nullopt, missingCharacteristic());
        return;
    }
    // Queued before the call, so that an error raised during it already finds its request.
    entry->reads.enqueue(ref.characteristic);
    entry->service->readCharacteristic(*characteristic);
}

void QtBleLink::setNotifyValue(const GattRef& ref, bool enabled) {
    ServiceEntry* entry = nullptr;
    const auto characteristic = characteristicFor(ref, &entry);
    if (!characteristic) return;
    const QLowEnergyDescriptor cccd = characteristic->clientCharacteristicConfiguration();
    // Notifications are switched by writing this descriptor, so a characteristic without it cannot
    // offer them.
    if (!cccd.isValid()) {
        warn(QStringLiteral("%1 offers no notifications").arg(ref.characteristic.text()));
        emit notifyStateUpdated(ref, enabled, BleError{QStringLiteral("The characteristic offers no notifications.")});
        return;
    }
    QByteArray value = QLowEnergyCharacteristic::CCCDDisable;
    if (enabled) {
        // Notification is preferred: a characteristic that supports both is switched to
        // notifications, one without the Notify flag to indications.
        value = characteristic->properties().testFlag(QLowEnergyCharacteristic::Notify)
                    ? QLowEnergyCharacteristic::CCCDEnableNotification
                    : QLowEnergyCharacteristic::CCCDEnableIndication;
    }
    entry->subscriptions.enqueue(ref.characteristic);
    entry->service->writeDescriptor(cccd, value);
}

void QtBleLink::writeValue(const GattRef& ref, const QByteArray& value, BleWriteType type) {
    ServiceEntry* entry = nullptr;
    const auto characteristic = characteristicFor(ref, &entry);
    if (!characteristic) {
        // A write without response has no completion signal, so its failure stays silent here.
        if (type == BleWriteType::WithResponse) emit writeCompleted(ref, missingCharacteristic());
        return;
    }
    if (type == BleWriteType::WithResponse) {
        // Queued only for writes with response, which lets the error handler recognise a failed
        // write without response by the empty queue.
        entry->writes.enqueue(ref.characteristic);
        entry->service->writeCharacteristic(*characteristic, value, QLowEnergyService::WriteWithResponse);
    } else {
        entry->service->writeCharacteristic(*characteristic, value, QLowEnergyService::WriteWithoutResponse);
    }
}

QtBleLink::ServiceEntry* QtBleLink::entryFor(const BleUuid& service) {
    for (const auto& entry : services_) {
        if (entry->uuid == service) return entry.get();
    }
    return nullptr;
}

// Yields nothing while the link is down, before discovery is done, or when the service or
// characteristic is unknown. `*entry` is set only on success, so callers must check the result
// before using it.
std::optional<QLowEnergyCharacteristic> QtBleLink::characteristicFor(const GattRef& ref, ServiceEntry** entry) {
    if (!up_ || discovery_ != Discovery::Done) return std::nullopt;
    ServiceEntry* found = entryFor(ref.service);
    if (!found) return std::nullopt;
    const QLowEnergyCharacteristic characteristic = found->service->characteristic(qtble::toQtUuid(ref.characteristic));
    if (!characteristic.isValid()) return std::nullopt;
    *entry = found;
    return characteristic;
}

GattRef QtBleLink::refFor(const BleUuid& service, const QBluetoothUuid& characteristic) const {
    return GattRef{id_, service, qtble::toBleUuid(characteristic)};
}
