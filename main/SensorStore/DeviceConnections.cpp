/*
 * Turns radio events and the rider's requests into scan, connect and cancel calls, and keeps the
 * directory, the equipment log and the link supervisor in step with them. Events enter through the
 * handlers set up in the constructor, which teach the directory about the peripheral at once and
 * post the rest as tasks; a change of radio is handled without a task of its own. A device is
 * first awaited (remembered, asked for, not yet ours) or directly ours, and linkUp moves it from
 * awaited to ours. At quit cancelAll has to run before forgetAll, because it reads the sets that
 * forgetAll empties.
 */
#include "SensorStore/DeviceConnections.hpp"

#include <cmath>

#include "SensorStore/DeviceDirectory.hpp"
#include "SensorStore/DeviceFilter.hpp"
#include "SensorStore/GattIds.hpp"
#include "SensorStore/RadioText.hpp"
#include "Support/AppLog.hpp"
#include "Support/Settings.hpp"
#include "equipment/equipment_log.hpp"
#include "links/link_supervisor.hpp"
#include "util/rounding.hpp"

namespace {

// Gives connectFailed a reason to show even when the radio passed no error.
QString describe(const std::optional<BleError>& error) {
    return error ? error->description : QStringLiteral("Unknown error");
}

}  // namespace

DeviceConnections::DeviceConnections(BleCentral& central, DeviceDirectory& directory, Settings& settings,
                                     const Clock& clock, Scheduler& scheduler,
                                     std::shared_ptr<equipment::EquipmentLog> equipment,
                                     std::shared_ptr<links::LinkSupervisor> links, Hooks hooks, QObject* parent)
    : QObject(parent),
      central_(central),
      directory_(directory),
      settings_(settings),
      clock_(clock),
      equipment_(std::move(equipment)),
      links_(std::move(links)),
      hooks_(std::move(hooks)),
      tasks_(scheduler) {
    // The stored list becomes a set, so an id that appears twice in the setting counts once.
    for (const QString& id : settings.value(SettingKey<QStringList>{rememberedDevicesKey, {}})) remembered_.insert(id);

    // Every radio callback arrives on the main thread; each hands its work to a main-thread task (the
    // discovery's filter runs on the callback itself).
    connect(&central_, &BleCentral::stateUpdated, this, [this](AdapterState state) {
        tasks_.post([this, state] { radioStateUpdated(state); });
    });
    connect(&central_, &BleCentral::discovered, this,
            [this](const BlePeripheral& p, const BleAdvertisement& advertisement, int rssi) {
                // The directory learns the peripheral before the task is posted, so its name is
                // there when the task builds its status and log texts.
                directory_.learn(p);
                discovered(p, advertisement, rssi);
            });
    connect(&central_, &BleCentral::connected, this, [this](const BlePeripheral& p) {
        directory_.learn(p);
        tasks_.post([this, p] { linkUp(p); });
    });
    connect(&central_, &BleCentral::connectFailed, this,
            [this](const BlePeripheral& p, const std::optional<BleError>& error) {
                directory_.learn(p);
                tasks_.post([this, p, error] { connectFailed(p, error); });
            });
    connect(&central_, &BleCentral::disconnected, this,
            [this](const BlePeripheral& p, const std::optional<BleError>& error) {
                directory_.learn(p);
                tasks_.post([this, p, error] { linkDown(p, error); });
            });
    connect(&central_, &BleCentral::radioChanged, this, &DeviceConnections::radioReplaced);
}

DeviceConnections::~DeviceConnections() = default;

// A repeated text ends here, so it causes neither a log line nor a signal.
void DeviceConnections::setStatus(const QString& text) {
    if (text == status_) return;
    status_ = text;
    appInfo("status", text);
    emit statusChanged();
}

// A QSet has no fixed order; sorting makes the same devices give the same stored list each time.
void DeviceConnections::storeRemembered() { settings_.set(rememberedDevicesKey, sortedByBytes(remembered_)); }

// Each return to PoweredOn scans again, but the remembered devices are asked for once per radio:
// restoredRemembered_ is set by the first restore and cleared only in radioReplaced.
void DeviceConnections::radioStateUpdated(AdapterState state) {
    if (state == AdapterState::PoweredOn) setStatus(QStringLiteral("Ready"));
    else setStatus(QStringLiteral("Bluetooth unavailable (%1)").arg(static_cast<int>(state)));
    if (state != AdapterState::PoweredOn) {
        // The links are waited for, but none is up: none shows as connected until it is up again.
        directory_.markLinksDown();
        return;
    }
    // The scan checks the central's present state, not the one passed in, because the radio may
    // have changed between the event and this task. It goes first since it rebuilds the list's
    // order, to which the restored devices are then added.
    scan();
    if (!restoredRemembered_ && !remembered_.isEmpty()) restoreRememberedDevices();
}

// The waiting adapter is asked about first, so its hint wins if both conditions hold.
QString DeviceConnections::radioHint() const {
    if (central_.adapterWaiting()) {
        return QStringLiteral("A BLUETOOTH ADAPTER IS NOW AVAILABLE: DISCONNECT THE SIMULATED DEVICES TO USE IT.");
    }
    if (central_.standsInForAdapter()) return QStringLiteral("NO BLUETOOTH ADAPTER FOUND: THESE DEVICES ARE SIMULATED.");
    return {};
}

void DeviceConnections::radioReplaced() {
    if (!central_.isSimulated()) {
        // The simulated devices are gone with their radio; the real one's remembered devices are asked for when
        // it reports itself on.
        awaitingRemembered_.clear();
        // Lets the next PoweredOn restore the remembered devices again, this time from the new
        // radio.
        restoredRemembered_ = false;
        directory_.setOrder({});
    }
    // Needed whichever way the radio changed: each row carries the central's isSimulated flag, and
    // setOrder does not rebuild the rows.
    directory_.refresh();
    emit radioChanged();
}

// The new order is built in three passes: held at system level, then kept devices already listed,
// then kept devices not yet listed. With C held, A, B, C listed and B, D kept, the result is C, B,
// D; A is left out until discovery reports it again.
void DeviceConnections::scan() {
    if (central_.state() != AdapterState::PoweredOn) return;
    const QList<BlePeripheral> held = central_.retrieveConnectedPeripherals(BLEUUID::systemConnected());
    QList<DeviceId> order;
    QSet<DeviceId> ids;
    for (const BlePeripheral& p : held) {
        directory_.learn(p);
        if (!ids.contains(p.id)) order.append(p.id);
        ids.insert(p.id);
    }
    // Discovery never reports a device whose link is up, and a link may come back (after Bluetooth was off) before
    // any scan result names its device: the devices that are ours or awaited stay listed, in their order.
    const QSet<DeviceId> kept = directory_.connected() + awaitingRemembered_;
    for (const DeviceId& id : directory_.listedOrder()) {
        if (kept.contains(id) && !order.contains(id)) order.append(id);
    }
    // Catches devices that are ours or awaited but not on the list; sorted, because the set itself
    // has no fixed order.
    for (const DeviceId& id : sortedByBytes(kept)) {
        if (!order.contains(id)) order.append(id);
    }
    directory_.setOrder(std::move(order));
    directory_.setSystemConnected(std::move(ids));
    // setOrder does not rebuild the rows and setSystemConnected does so only when its set changes,
    // so the rows are brought up to date here.
    directory_.refresh();
    setStatus(QStringLiteral("Scanning…"));
    central_.startScan();
}

// Stored texts that are no valid device id are skipped but stay in remembered_. A device the radio
// doesn't return here is not lost: discovered awaits it when it is next seen.
void DeviceConnections::restoreRememberedDevices() {
    restoredRemembered_ = true;
    QList<DeviceId> ids;
    for (const QString& text : sortedByBytes(remembered_)) {
        if (const std::optional<DeviceId> id = canonicalDeviceId(text)) ids.append(*id);
    }
    for (const BlePeripheral& p : central_.retrievePeripherals(ids)) {
        awaitRemembered(directory_.learn(p));
    }
}

// The filter's verdict is taken now and travels with the task. A remembered device is let through
// even if the filter turns it down.
void DeviceConnections::discovered(const BlePeripheral& peripheral, const BleAdvertisement& advertisement, int rssi) {
    const bool accepted = DeviceFilter::accepts(peripheral, advertisement,
                                                settings_.value(SettingKey<bool>{DeviceFilter::showAllKey, false}));
    tasks_.post([this, peripheral, accepted, rssi] {
        // Looked up in the task rather than in the callback, so a connectDevice or
        // disconnectDevice that ran in between counts.
        const bool isRemembered = remembered_.contains(peripheral.id);
        if (!accepted && !isRemembered) return;
        if (isRemembered) awaitRemembered(peripheral);
        // Repeated sightings end here without another list change or log line. So does a device
        // that awaitRemembered has just listed.
        if (directory_.isListed(peripheral.id)) return;
        directory_.list(peripheral.id);
        appInfo("ble", QStringLiteral("Found %1 (%2, RSSI %3)")
                           .arg(directory_.nameOr(peripheral.id, QStringLiteral("unnamed")), peripheral.id.left(8), QString::number(rssi)));
    });
}

// Asks for a link without making the device ours yet; that step and the equipment log entry wait
// for linkUp. The guard keeps repeated sightings from asking twice, and since connectFailed takes
// the id out of the set again, a later sighting can start a new attempt.
void DeviceConnections::awaitRemembered(const BlePeripheral& peripheral) {
    const DeviceId& id = peripheral.id;
    if (directory_.connected().contains(id) || awaitingRemembered_.contains(id)) return;
    awaitingRemembered_.insert(id);
    directory_.list(id);
    appInfo("ble", QStringLiteral("Reconnecting %1 from last session").arg(directory_.nameOr(id, QStringLiteral("sensor"))));
    central_.connectPeripheral(id);
}

// Serves the rider's request and also the automatic reconnection in clearPeripheralConnection. An
// id the directory has never learnt is ignored.
void DeviceConnections::connectDevice(const DeviceId& id) {
    if (!directory_.isKnown(id)) return;
    // A trainer disconnected a moment ago whose link is still up: the cancel is withdrawn and the link taken.
    const bool linkStillUp = hooks_.takeBackParting(id);
    central_.stopScan();
    // If the id stayed awaited, a failure would take connectFailed's branch for remembered
    // devices, which never asks the supervisor for a retry.
    awaitingRemembered_.remove(id);
    remembered_.insert(id);
    storeRemembered();
    directory_.setConnected(id, true);
    // setConnected counts the device as linked straight away, so with the radio off it has to be
    // marked down. This must come second, as markLinkDown ignores a device that isn't ours.
    if (central_.state() != AdapterState::PoweredOn) directory_.markLinkDown(id);
    equipment_->connecting(id.toStdString(), directory_.equipmentName(id), now());
    setLinkStatus(QStringLiteral("Connecting to %1…").arg(directory_.nameOr(id, QStringLiteral("sensor"))));
    if (linkStillUp) {
        // The link is already there, so linkUp is posted in place of a new connect request. The
        // task holds its own copy of the peripheral.
        tasks_.post([this, peripheral = directory_.known(id)] { linkUp(peripheral); });
        return;
    }
    central_.connectPeripheral(id);
}

// The device is forgotten even when it isn't ours at the moment; the rest applies only to one that
// is.
void DeviceConnections::disconnectDevice(const DeviceId& id) {
    remembered_.remove(id);
    storeRemembered();
    if (!directory_.connected().contains(id)) return;
    // The supervisor has to know of the cancel before clearPeripheralConnection asks it, through
    // link_lost, whether to reconnect.
    links_->cancel(id.toStdString());
    hooks_.releaseLink(id);
    clearPeripheralConnection(id, QStringLiteral("Disconnected %1").arg(directory_.nameOr(id, QStringLiteral("sensor"))), false);
}

void DeviceConnections::linkUp(const BlePeripheral& peripheral) {
    const DeviceId& id = peripheral.id;
    const std::string key = id.toStdString();
    // An awaited device becomes ours only now, which also lets it pass the check below. The
    // equipment log gets its connecting entry here because awaitRemembered made none.
    if (awaitingRemembered_.remove(id)) {
        directory_.setConnected(id, true);
        equipment_->connecting(key, directory_.equipmentName(id), now());
    }
    // A link nobody asks for any more (withdrawn before it came up) is not taken.
    if (!directory_.connected().contains(id)) return;
    directory_.list(id);
    directory_.markLinkUp(id);
    const QString name = directory_.nameOr(id, QStringLiteral("sensor"));
    setStatus(QStringLiteral("Connected: %1").arg(name));
    // A value means the link came back after a gap, and the "Connected" status just set is
    // replaced. The gap is cut to whole seconds: 12.9 is logged as 12.
    if (const std::optional<double> gap = links_->link_up(key, now())) {
        const qint64 seconds = rounding::to_int<qint64>(std::trunc(*gap));
        appInfo("ble", QStringLiteral("Reconnected %1 after %2 s").arg(name, QString::number(seconds)));
        setStatus(QStringLiteral("Reconnected: %1").arg(name));
    }
    equipment_->connected(key, directory_.equipmentName(id), now());
    hooks_.linkOpened(id);
    central_.discoverServices(id, BLEUUID::servicesAskedFor());
}

// An awaited device was never ours, so its failure needs no clearing and gets no retry. For the
// others the supervisor decides: a delay keeps the device ours and schedules another attempt, no
// delay lets it go.
void DeviceConnections::connectFailed(const BlePeripheral& peripheral, const std::optional<BleError>& error) {
    const DeviceId& id = peripheral.id;
    if (awaitingRemembered_.remove(id)) {
        appWarn("ble", QStringLiteral("%1 from last session failed to connect: %2")
                           .arg(directory_.nameOr(id, QStringLiteral("sensor")), radioText(describe(error))));
        // A link that came up but never found its services was seen connecting: the status line says it failed.
        if (error && error->servicesNotFound) setLinkStatus(QStringLiteral("Connection failed: %1").arg(radioText(error->description)));
        return;
    }
    equipment_->connect_failed(id.toStdString());
    if (const std::optional<double> delay = links_->connect_failed(id.toStdString(), now())) {
        // Attempts are keyed by a running number, not by device, so that each one removes exactly
        // its own entry.
        const std::uint64_t retry = nextRetry_++;
        retries_[retry] = tasks_.scheduler().after(*delay, [this, id, retry] {
            retries_.erase(retry);
            // Asked again when the time comes, since the wait may have ended during the delay.
            if (links_->is_waiting(id.toStdString())) central_.connectPeripheral(id);
        });
        return;
    }
    clearPeripheralConnection(id, QStringLiteral("Connection failed: %1").arg(radioText(describe(error))), false);
}

// The linkClosed hook runs even for a device that is no longer ours, whereas
// clearPeripheralConnection returns early for one. The presence of an error is what makes the loss
// count as a drop.
void DeviceConnections::linkDown(const BlePeripheral& peripheral, const std::optional<BleError>& error) {
    const DeviceId& id = peripheral.id;
    hooks_.linkClosed(id);
    if (error) {
        appWarn("ble", QStringLiteral("%1 dropped: %2").arg(directory_.nameOr(id, QStringLiteral("sensor")), radioText(error->description)));
    }
    clearPeripheralConnection(id, QStringLiteral("Disconnected"), error.has_value());
}

void DeviceConnections::clearPeripheralConnection(const DeviceId& id, const QString& statusText, bool dropped) {
    // Makes a second call harmless: after disconnectDevice has cleared the device, the radio's
    // later report of the link going down changes nothing here.
    if (!directory_.connected().contains(id)) return;
    const std::string key = id.toStdString();
    equipment_->disconnected(key, dropped, now());
    directory_.setConnected(id, false);
    // Without this the device would show as held by another application until the next scan, as it
    // is no longer ours but still in the system-level set.
    if (directory_.systemConnected().contains(id)) {
        QSet<DeviceId> held = directory_.systemConnected();
        held.remove(id);
        directory_.setSystemConnected(held);
    }
    hooks_.linkEnded(id, dropped);
    if (links_->link_lost(key, dropped, hooks_.workoutActive(), now())) {
        const QString name = directory_.nameOr(id, QStringLiteral("sensor"));
        appInfo("ble", QStringLiteral("Reconnecting to %1").arg(name));
        // Makes the device ours again and sends a new connect request. The "Connecting to" status
        // it sets is replaced on the next line.
        connectDevice(id);
        setLinkStatus(QStringLiteral("Reconnecting to %1…").arg(name));
        return;
    }
    // Reached only when no reconnection follows. The device has already been removed, so if it was
    // the only one the count passed is 0.
    if (links_->workout_should_end(static_cast<std::uint32_t>(directory_.connected().size()))) hooks_.endWorkout();
    setLinkStatus(statusText);
}

void DeviceConnections::setLinkStatus(const QString& text) {
    if (central_.state() != AdapterState::PoweredOn) return;
    setStatus(text);
}

void DeviceConnections::giveUpOnExpiredLinks() {
    for (const std::string& key : links_->expired(now())) {
        const std::optional<DeviceId> id = canonicalDeviceId(QString::fromStdString(key));
        if (!id || !directory_.connected().contains(*id)) continue;
        const QString name = directory_.nameOr(*id, QStringLiteral("sensor"));
        // Cut to whole minutes: a limit of 150 seconds would read as 2.
        const qint64 minutes = rounding::to_int<qint64>(std::trunc(links::link_give_up_seconds() / 60.0));
        appWarn("ble", QStringLiteral("%1 didn't come back in %2 minutes").arg(name, QString::number(minutes)));
        central_.cancelConnection(*id);
        // Passed as not dropped, although the wait began with a loss. The device stays in
        // remembered_, so a later sighting or session can await it again.
        clearPeripheralConnection(*id, QStringLiteral("Lost %1").arg(name), false);
    }
}

// Only asks the radio; both sets are left as they are for forgetAll.
void DeviceConnections::cancelAll() {
    if (central_.isScanning()) central_.stopScan();
    for (const DeviceId& id : sortedByBytes(directory_.connected())) central_.cancelConnection(id);
    for (const DeviceId& id : sortedByBytes(awaitingRemembered_)) central_.cancelConnection(id);
}

void DeviceConnections::forgetAll() {
    awaitingRemembered_.clear();
    // Loops over a copy because setConnected removes from the directory's own set. Afterwards a
    // late linkUp or linkDown finds the device neither awaited nor ours and takes no link.
    for (const DeviceId& id : QSet<DeviceId>(directory_.connected())) directory_.setConnected(id, false);
}
