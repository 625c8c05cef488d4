/*
 * Plays the part of a Bluetooth central over simulated devices, driven by a scheduler and a clock.
 * Requests are journalled first, then checked against the adapter and link state, and many that do
 * not apply are dropped without a signal. A device has to be reported by a scan or a retrieve
 * before it can be connected, and its services discovered before their characteristics are.
 * Scripted faults go through the same link and delivery paths as ordinary traffic. Most results
 * are posted to the scheduler and not emitted inside the call that asked for them.
 */
#include "Simulation/SimulatedCentral.hpp"

#include <algorithm>

namespace {

const BleUuid kDeviceInformation = BleUuid::fromShort(0x180A);

// Merges the lambdas given to it into one callable, so that std::visit picks the handler by the
// type of the fault.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

SimulatedCentral::SimulatedCentral(Scheduler& scheduler, const Clock& clock, AdapterState initial, QObject* parent)
    : BleCentral(parent), scheduler_(scheduler), clock_(clock), state_(initial) {
    // Posted because nothing can be connected to the signal while the constructor is still
    // running.
    deliver([this, initial] { emit stateUpdated(initial); });
}

SimulatedCentral::~SimulatedCentral() = default;

// The reference points into `journal_` and holds only until the next call is recorded. Callers
// fill in the remaining fields straight away, before anything else can append.
SimCall& SimulatedCentral::record(SimCall::Kind kind, const DeviceId& device) {
    SimCall call;
    call.kind = kind;
    call.at = now();
    call.device = device;
    journal_.append(call);
    return journal_.last();
}

// The queued lambdas capture a plain `this`; the QPointer check drops them if the central was
// destroyed in the meantime.
void SimulatedCentral::deliver(std::function<void()> signal) {
    scheduler_.post([self = QPointer<SimulatedCentral>(this), signal = std::move(signal)] {
        if (self) signal();
    });
}

SimDevice& SimulatedCentral::addDevice(std::unique_ptr<SimDevice> device) {
    // Creates the link entry that later lookups rely on. It has to come before the move, which
    // leaves `device` null.
    links_[device->id()];
    devices_.push_back(std::move(device));
    return *devices_.back();
}

SimDevice* SimulatedCentral::device(const DeviceId& id) const {
    for (const auto& d : devices_) {
        if (d->id() == id) return d.get();
    }
    return nullptr;
}

SimulatedCentral::Link* SimulatedCentral::link(const DeviceId& id) {
    const auto it = links_.find(id);
    return it == links_.end() ? nullptr : &it->second;
}

const SimulatedCentral::Link* SimulatedCentral::link(const DeviceId& id) const {
    const auto it = links_.find(id);
    return it == links_.end() ? nullptr : &it->second;
}

// Looked at only when a subscription starts, so streams already running carry on after it is
// switched off.
void SimulatedCentral::setStreaming(bool on) { streaming_ = on; }

void SimulatedCentral::startScan() {
    record(SimCall::Kind::StartScan);
    if (state_ != AdapterState::PoweredOn) return;
    scanning_ = true;
    // Lets a new scan report devices that an earlier scan already found.
    seenThisScan_.clear();
    scanTasks_.clear();
    reportDiscoveries();
}

void SimulatedCentral::stopScan() {
    record(SimCall::Kind::StopScan);
    scanning_ = false;
    scanTasks_.clear();
}

// Called at scan start and again when a device comes back into range. Devices skipped by the first
// check are not marked as seen, so a later call can still pick them up; those marked are not
// scheduled twice in one scan.
void SimulatedCentral::reportDiscoveries() {
    if (!scanning_) return;
    int order = 0;
    for (const auto& d : devices_) {
        const Link& l = links_[d->id()];
        if (d->heldByOther || !d->advertises || l.state == LinkState::Connected || !l.inRange) continue;
        if (seenThisScan_.contains(d->id())) continue;
        seenThisScan_.append(d->id());
        ++order;
        const DeviceId id = d->id();
        // Staggers the reports: the first device comes after one spacing, the third after three.
        scanTasks_.push_back(scheduler_.after(kDiscoverySpacingSeconds * order, [this, id] {
            SimDevice* found = device(id);
            Link* l = link(id);
            // Checked again because the scan may have stopped, or the device gone out of range,
            // since the report was scheduled.
            if (!found || !l || !scanning_ || !l->inRange || !found->advertises) return;
            // Without this mark connectPeripheral() ignores the device.
            l->reported = true;
            emit discovered(found->peripheral(), found->advertisement, found->rssi);
        }));
    }
}

QList<BlePeripheral> SimulatedCentral::retrieveConnectedPeripherals(const QList<BleUuid>& services) {
    record(SimCall::Kind::RetrieveConnected).uuids = services;
    QList<BlePeripheral> out;
    if (state_ != AdapterState::PoweredOn) return out;
    for (const auto& d : devices_) {
        Link& l = links_[d->id()];
        // This is how devices held elsewhere are found, since reportDiscoveries() leaves them out.
        if ((d->heldByOther || l.state == LinkState::Connected) && d->offersAnyService(services)) {
            l.reported = true;
            out.append(d->peripheral());
        }
    }
    return out;
}

QList<BlePeripheral> SimulatedCentral::retrievePeripherals(const QList<DeviceId>& ids) {
    SimCall& call = record(SimCall::Kind::Retrieve);
    QList<BlePeripheral> out;
    for (const DeviceId& id : ids) {
        // Journals each id asked for, known or not, followed by a space: ids a and b give "a b ".
        call.value.append(id.toUtf8()).append(' ');
        if (SimDevice* d = device(id)) {
            links_[id].reported = true;
            out.append(d->peripheral());
        }
    }
    return out;
}

void SimulatedCentral::connectPeripheral(const DeviceId& id) {
    record(SimCall::Kind::Connect, id);
    Link* l = link(id);
    // A second connect while pending or connected does nothing, and no failure is signalled.
    if (!l || !l->reported || l->state != LinkState::Idle) return;
    l->state = LinkState::Pending;
    tryConnect(id);
}

// The Pending state is the standing request and `connectTask` is one attempt at it. With the
// adapter off or the device out of range the request simply waits, without a time limit, until
// setAdapterState() or a range fault calls this again.
void SimulatedCentral::tryConnect(const DeviceId& id) {
    Link* l = link(id);
    if (!l || l->state != LinkState::Pending || state_ != AdapterState::PoweredOn || !l->inRange) return;
    l->connectTask = scheduler_.after(kConnectSeconds, [this, id] {
        Link* l = link(id);
        SimDevice* d = device(id);
        // The request may have been withdrawn while the attempt was running.
        if (!l || !d || l->state != LinkState::Pending) return;
        // Each failed attempt uses up one count: with a count of 2, two connects fail and the
        // third succeeds. The link goes back to Idle, so the caller has to ask again each time.
        if (l->failConnects > 0) {
            --l->failConnects;
            l->state = LinkState::Idle;
            emit connectFailed(d->peripheral(), BleError{l->failError});
            return;
        }
        l->state = LinkState::Connected;
        // Discovery results do not outlive a connection; services must be discovered again after
        // each connect.
        l->services.clear();
        // The device is told before the signal goes out, so that handlers already find it reset
        // for the new link.
        d->linkChanged(true, now());
        emit connected(d->peripheral());
    });
}

void SimulatedCentral::cancelConnection(const DeviceId& id) {
    record(SimCall::Kind::Cancel, id);
    Link* l = link(id);
    if (!l) return;
    // Withdrawing a pending request emits nothing, while ending a live link leads to a
    // disconnected signal without an error.
    if (l->state == LinkState::Pending) {
        l->state = LinkState::Idle;
        l->connectTask.cancel();
    } else if (l->state == LinkState::Connected) {
        endLink(id, std::nullopt);
    }
}

// Changes the link state at once and posts only the signal, so requests made before the signal
// arrives already see the link as down. Does nothing unless connected, which lets the fault
// handlers call it without checking first.
void SimulatedCentral::endLink(const DeviceId& id, const std::optional<BleError>& error) {
    Link* l = link(id);
    SimDevice* d = device(id);
    if (!l || !d || l->state != LinkState::Connected) return;
    l->state = LinkState::Idle;
    l->subscriptions.clear();
    l->services.clear();
    d->linkChanged(false, now());
    deliver([this, p = d->peripheral(), error] { emit disconnected(p, error); });
}

void SimulatedCentral::discoverServices(const DeviceId& id, const QList<BleUuid>& services) {
    record(SimCall::Kind::DiscoverServices, id).uuids = services;
    Link* l = link(id);
    SimDevice* d = device(id);
    if (!l || !d || l->state != LinkState::Connected) return;
    QList<BleUuid> listed;
    for (const SimService& s : d->services) {
        // Results add up over a connection: discovering A and then B lists both the second time.
        // An empty request means every service, and a service the device lacks is simply missing
        // from the list.
        if (services.isEmpty() || services.contains(s.uuid) || l->services.contains(s.uuid)) listed.append(s.uuid);
    }
    l->services = listed;
    std::optional<BleError> error;
    // The exchange empties the stored error, so it hits one discovery and the next one succeeds.
    // The services found are listed and sent along with the error all the same.
    if (l->discoveryError) error = BleError{*std::exchange(l->discoveryError, std::nullopt)};
    deliver([this, id, listed, error] { emit servicesDiscovered(id, listed, error); });
}

void SimulatedCentral::discoverCharacteristics(const DeviceId& id, const BleUuid& service,
                                               const std::optional<QList<BleUuid>>& only) {
    SimCall& call = record(SimCall::Kind::DiscoverCharacteristics, id);
    call.service = service;
    call.all = !only.has_value();
    if (only) call.uuids = *only;
    Link* l = link(id);
    SimDevice* d = device(id);
    // Only services already discovered on this connection pass. As that list is filled from the
    // device's own services, the result of service() is used below without a null check.
    if (!l || !d || l->state != LinkState::Connected || !l->services.contains(service)) return;
    QList<BleCharacteristic> found;
    for (const SimCharacteristic& c : d->service(service)->characteristics) {
        if (!only || only->contains(c.uuid)) found.append(BleCharacteristic{c.uuid, c.properties});
    }
    deliver([this, id, service, found] { emit characteristicsDiscovered(id, service, found, std::nullopt); });
}

void SimulatedCentral::readValue(const GattRef& ref) {
    SimCall& call = record(SimCall::Kind::Read, ref.device);
    call.service = ref.service;
    call.characteristic = ref.characteristic;
    const Link* l = link(ref.device);
    SimDevice* d = device(ref.device);
    if (!l || !d || l->state != LinkState::Connected) return;
    const SimCharacteristic* c = d->characteristic(ref.service, ref.characteristic);
    if (!c) return;
    if (!(c->properties & BleProperty::Read)) {
        deliver([this, ref] { emit valueUpdated(ref, std::nullopt, BleError{QStringLiteral("Reading is not permitted.")}); });
        return;
    }
    // The value is copied now, so a fault that changes it before delivery does not alter this
    // answer.
    deliver([this, ref, value = c->value] { emit valueUpdated(ref, value, std::nullopt); });
}

void SimulatedCentral::setNotifyValue(const GattRef& ref, bool enabled) {
    SimCall& call = record(SimCall::Kind::Notify, ref.device);
    call.service = ref.service;
    call.characteristic = ref.characteristic;
    call.enabled = enabled;
    Link* l = link(ref.device);
    SimDevice* d = device(ref.device);
    if (!l || !d || l->state != LinkState::Connected) return;
    const SimCharacteristic* c = d->characteristic(ref.service, ref.characteristic);
    if (!c || !(c->properties & (BleProperty::Notify | BleProperty::Indicate))) return;
    // Dropping the old entry first keeps one subscription per characteristic. Subscribing again
    // thus starts a new stream, with the period the device has by then.
    std::erase_if(l->subscriptions, [&](const auto& s) { return s.first == ref; });
    deliver([this, ref, enabled] { emit notifyStateUpdated(ref, enabled, std::nullopt); });
    if (!enabled) return;
    // The entry goes in with an empty task because startStream() fills it by reference. It is kept
    // even if no stream starts, since isSubscribed() needs it to let answers and scripted packets
    // through.
    l->subscriptions.emplace_back(ref, ScheduledTask());
    startStream(ref, l->subscriptions.back().second);
}

void SimulatedCentral::startStream(const GattRef& ref, ScheduledTask& task) {
    SimDevice* d = device(ref.device);
    if (!streaming_ || !d) return;
    for (const SimDevice::Stream& s : d->streams) {
        // A characteristic without a stream entry, such as a control point, gets no periodic
        // values and only what deliverValue() sends.
        if (s.service != ref.service || s.characteristic != ref.characteristic) continue;
        task = scheduler_.every(s.periodSeconds, [this, ref] {
            SimDevice* d = device(ref.device);
            if (!d || !isSubscribed(ref)) return;
            emit valueUpdated(ref, d->sample(ref.characteristic, now()), std::nullopt);
        });
        return;
    }
}

void SimulatedCentral::writeValue(const GattRef& ref, const QByteArray& value, BleWriteType type) {
    SimCall& call = record(SimCall::Kind::Write, ref.device);
    call.service = ref.service;
    call.characteristic = ref.characteristic;
    call.value = value;
    call.writeType = type;
    const Link* l = link(ref.device);
    SimDevice* d = device(ref.device);
    if (!l || !d || l->state != LinkState::Connected) return;
    const SimCharacteristic* c = d->characteristic(ref.service, ref.characteristic);
    if (!c) return;
    const bool withResponse = type == BleWriteType::WithResponse;
    // The write type must match the property: a characteristic offering only WriteWithoutResponse
    // turns down a write with response, and the other way round. Only a write with response hears
    // of it.
    const bool permitted = (c->properties & (withResponse ? BleProperty::Write : BleProperty::WriteWithoutResponse)) != 0;
    if (!permitted) {
        if (withResponse) {
            deliver([this, ref] { emit writeCompleted(ref, BleError{QStringLiteral("Writing is not permitted.")}); });
        }
        return;
    }
    if (!d->acceptsWrite(ref.service, ref.characteristic)) {
        // The device refuses the procedure (an ATT error); a write without response is lost without a word.
        call.refused = true;
        if (withResponse) deliver([this, ref] { emit writeCompleted(ref, BleError{QStringLiteral("A procedure is already in progress.")}); });
        return;
    }
    const QList<SimNotification> answers = d->written(ref.service, ref.characteristic, value, now());
    // Posted ahead of the answers, so the completion is queued before any value the write gives
    // rise to.
    if (withResponse) deliver([this, ref] { emit writeCompleted(ref, std::nullopt); });
    const double delay = d->answerDelaySeconds();
    for (const SimNotification& answer : answers) {
        // Without a delay the answer is queued at once. With a delay of 0.1 s, a strict trainer
        // refuses further control point writes until the timer has run and the answer is
        // delivered.
        if (delay <= 0) {
            deliverValue(ref.device, answer);
            continue;
        }
        const DeviceId id = ref.device;
        answerTasks_.push_back(scheduler_.after(delay, [this, id, answer] { deliverValue(id, answer); }));
    }
}

void SimulatedCentral::deliverValue(const DeviceId& id, const SimNotification& n) {
    const GattRef ref{id, n.service, n.characteristic};
    deliver([this, ref, value = n.value] {
        // Reported even when nobody is subscribed; otherwise a strict trainer would go on waiting
        // and refuse every later write.
        if (SimDevice* d = device(ref.device)) d->delivered(ref.service, ref.characteristic);
        // Subscription is checked on delivery, not when queued, so a value under way is dropped if
        // the link ends or notifications are turned off first.
        if (isSubscribed(ref)) emit valueUpdated(ref, value, std::nullopt);
    });
}

void SimulatedCentral::send(const DeviceId& id, const SimNotification& notification) { deliverValue(id, notification); }

void SimulatedCentral::setAdapterState(AdapterState state) {
    if (state == state_) return;
    state_ = state;
    if (state != AdapterState::PoweredOn) {
        scanning_ = false;
        scanTasks_.clear();
        for (auto& [id, l] : links_) {
            if (l.state == LinkState::Connected) endLink(id, BleError{QStringLiteral("Bluetooth is powered off.")});
            // Pending links lose their attempt but keep their state, so they resume when power
            // returns. Scanning does not resume and has to be started again.
            l.connectTask.cancel();
        }
    }
    // Queued after the disconnects that endLink() posted above.
    deliver([this, state] { emit stateUpdated(state); });
    if (state == AdapterState::PoweredOn) {
        // Goes over all links, as tryConnect() ignores those that are not pending.
        for (auto& [id, l] : links_) tryConnect(id);
    }
}

void SimulatedCentral::apply(const simfault::Action& fault) {
    std::visit(Overloaded{
                   [&](const simfault::Drop& f) { endLink(f.device, BleError{f.error}); },
                   [&](const simfault::FailConnects& f) {
                       if (Link* l = link(f.device)) {
                           // Sets the count and does not add to it, so a later fault replaces what
                           // was left of an earlier one.
                           l->failConnects = f.count;
                           l->failError = f.error;
                       }
                   },
                   [&](const simfault::Adapter& f) { setAdapterState(f.state); },
                   [&](const simfault::DiscoveryError& f) {
                       if (Link* l = link(f.device)) l->discoveryError = f.error;
                   },
                   [&](const simfault::Packet& f) {
                       // Travels like a value from the device itself, so it reaches the app only
                       // if the characteristic is subscribed.
                       deliverValue(f.where.device, {f.where.service, f.where.characteristic, f.bytes});
                   },
                   [&](const simfault::Range& f) {
                       Link* l = link(f.device);
                       if (!l) return;
                       l->inRange = f.inRange;
                       if (!f.inRange) {
                           // A pending request only loses its attempt here, since endLink() acts
                           // on connected links alone; coming back into range starts a new
                           // attempt.
                           l->connectTask.cancel();
                           endLink(f.device, BleError{QStringLiteral("The connection has timed out unexpectedly.")});
                       } else {
                           tryConnect(f.device);
                           reportDiscoveries();
                       }
                   },
                   [&](const simfault::RestartCounters& f) {
                       if (SimDevice* d = device(f.device)) d->restartCounters();
                   },
                   [&](const simfault::DeviceInfo& f) {
                       if (SimDevice* d = device(f.device)) d->setValue(kDeviceInformation, f.characteristic, f.bytes);
                   },
               },
               fault);
}

void SimulatedCentral::play(const SimScript& script) {
    for (const SimFault& fault : script) {
        // Times count from the call to play(): a fault at 5 s in a script played at 12 s strikes
        // at 17 s. The action is copied, so the script need not outlive the call, and a second
        // script runs alongside the first.
        scriptTasks_.push_back(scheduler_.after(fault.at, [this, action = fault.action] { apply(action); }));
    }
}

bool SimulatedCentral::isLinked(const DeviceId& id) const {
    const Link* l = link(id);
    return l && l->state == LinkState::Connected;
}

bool SimulatedCentral::anyLinked() const {
    return std::any_of(links_.begin(), links_.end(), [](const auto& l) { return l.second.state == LinkState::Connected; });
}

// Unlike cancelConnection(), this leaves no entry in the journal; live links are not touched.
void SimulatedCentral::withdrawPending() {
    for (auto& [id, l] : links_) {
        if (l.state != LinkState::Pending) continue;
        l.state = LinkState::Idle;
        l.connectTask.cancel();
    }
}

bool SimulatedCentral::isPending(const DeviceId& id) const {
    const Link* l = link(id);
    return l && l->state == LinkState::Pending;
}

bool SimulatedCentral::isSubscribed(const GattRef& ref) const {
    const Link* l = link(ref.device);
    if (!l || l->state != LinkState::Connected) return false;
    return std::any_of(l->subscriptions.begin(), l->subscriptions.end(), [&](const auto& s) { return s.first == ref; });
}

// Returns copies in the order the calls were made, so later calls do not show up in a result
// already taken.
SimJournal SimulatedCentral::calls(SimCall::Kind kind) const {
    SimJournal out;
    for (const SimCall& c : journal_) {
        if (c.kind == kind) out.append(c);
    }
    return out;
}
