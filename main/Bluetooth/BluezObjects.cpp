/*
 * Mirrors BlueZ's object tree into a BluezModel and turns its changes into Qt signals. The
 * constructor subscribes to the D-Bus signals and then asks for the whole tree; until the answer
 * sets bluez_ to Running, the handlers drop what arrives. When the service changes owner the model
 * is emptied, and a new owner is queried afresh. Steps that may alter the adapter's state end in
 * publishState, which emits when the result differs from the last one published.
 */
#include "Bluetooth/BluezObjects.hpp"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace {

const QString kService = QStringLiteral("org.bluez");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

using ManagedObjects = QMap<QDBusObjectPath, BluezModel::Interfaces>;

// QtDBus can read the nested maps of GetManagedObjects only once their types are registered, so
// both entry points, the constructor and the static adapterPresent, call this first. The static
// initialiser runs a single time, however often it is called.
void registerTypes() {
    static const bool once = [] {
        qDBusRegisterMetaType<BluezModel::Interfaces>();
        qDBusRegisterMetaType<ManagedObjects>();
        return true;
    }();
    Q_UNUSED(once);
}

QDBusMessage managedObjectsCall() {
    return QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kObjectManager,
                                          QStringLiteral("GetManagedObjects"));
}

// A refusal is kept apart because BlueZ may well be running; other errors, a time-out among them,
// count as absent.
qtble::AdapterFacts::Bluez bluezFromError(const QDBusError& error) {
    return error.type() == QDBusError::AccessDenied ? qtble::AdapterFacts::Bluez::AccessDenied
                                                    : qtble::AdapterFacts::Bluez::Absent;
}

}  // namespace

BluezObjects::BluezObjects(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
    registerTypes();
    if (!bus_.isConnected()) {
        bluez_ = qtble::AdapterFacts::Bluez::Absent;
        // With no bus there is nothing to watch or query. The state is recorded without a signal,
        // as nobody can be connected during construction.
        published_ = state();
        return;
    }
    watcher_ = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // The known object paths belonged to the previous owner, so they go before
                // anything is published. A restarted service is Pending until its own tree
                // arrives.
                model_.reset();
                bluez_ = newOwner.isEmpty() ? qtble::AdapterFacts::Bluez::Absent : qtble::AdapterFacts::Bluez::Pending;
                publishState();
                if (!newOwner.isEmpty()) query();
            });
    // Subscribing comes before the query so that no change falls between the answer and the
    // subscription. Signals that overtake the answer can be dropped, since the answer describes
    // the tree after them.
    bus_.connect(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded"), this,
                 SLOT(onInterfacesAdded(QDBusMessage)));
    bus_.connect(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                 SLOT(onInterfacesRemoved(QDBusMessage)));
    // An empty path matches the signal from every object of the service; matching its first argument keeps the
    // characteristics' value changes (every notification) away from here.
    for (const QString& interface : {QStringLiteral("org.bluez.Adapter1"), QStringLiteral("org.bluez.Device1")}) {
        bus_.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), {interface},
                     QStringLiteral("sa{sv}as"), this, SLOT(onPropertiesChanged(QDBusMessage)));
    }
    query();
}

AdapterState BluezObjects::state() const {
    qtble::AdapterFacts facts;
    facts.bluez = bluez_;
    facts.adapterPresent = !model_.adapterPath().isEmpty();
    facts.powered = model_.adapterPowered();
    return qtble::adapterState(facts);
}

bool BluezObjects::adapterPresent(const QDBusConnection& bus, int timeoutMs) {
    registerTypes();
    if (!bus.isConnected()) return false;
    // This blocks the calling thread. A D-Bus error or a time-out comes back as a message of
    // another type than ReplyMessage and therefore reads as "no adapter".
    const QDBusMessage reply = QDBusConnection(bus).call(managedObjectsCall(), QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const ManagedObjects objects = qdbus_cast<ManagedObjects>(reply.arguments().constFirst());
    for (const BluezModel::Interfaces& interfaces : objects) {
        // The adapter's power is not looked at: one that is switched off counts as present.
        if (interfaces.contains(QStringLiteral("org.bluez.Adapter1"))) return true;
    }
    return false;
}

void BluezObjects::query() {
    // Lets a late answer be told from the current one: if the owner changes while query 1 is
    // pending, query 2 sets generation_ to 2, and the answer carrying 1 is deleted without
    // touching the model.
    const int generation = ++generation_;
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(managedObjectsCall()), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (generation == generation_) onQueryFinished(finished);
    });
}

void BluezObjects::onQueryFinished(QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<ManagedObjects> reply = *call;
    // The answer is a complete tree, so it replaces the model; merging would keep objects that are
    // gone. After an error the model stays empty and no adapter is reported.
    model_.reset();
    if (reply.isError()) {
        bluez_ = bluezFromError(reply.error());
    } else {
        bluez_ = qtble::AdapterFacts::Bluez::Running;
        const ManagedObjects objects = reply.value();
        // The returned updates are dropped on purpose: an RSSI or "Connected" found in the stored
        // tree is existing state, not a fresh sighting or change. It can be read through model().
        for (auto it = objects.begin(); it != objects.end(); ++it) model_.addInterfaces(it.key().path(), it.value());
    }
    publishState();
}

void BluezObjects::onInterfacesAdded(const QDBusMessage& message) {
    if (bluez_ != qtble::AdapterFacts::Bluez::Running || message.arguments().size() < 2) return;
    const QString path = message.arguments().at(0).value<QDBusObjectPath>().path();
    const auto interfaces = qdbus_cast<BluezModel::Interfaces>(message.arguments().at(1));
    // The model is updated before report runs, because report looks the device up there.
    report(model_.addInterfaces(path, interfaces));
    publishState();
}

void BluezObjects::onInterfacesRemoved(const QDBusMessage& message) {
    if (bluez_ != qtble::AdapterFacts::Bluez::Running || message.arguments().size() < 2) return;
    const QString path = message.arguments().at(0).value<QDBusObjectPath>().path();
    model_.removeInterfaces(path, message.arguments().at(1).toStringList());
    publishState();
}

void BluezObjects::onPropertiesChanged(const QDBusMessage& message) {
    if (bluez_ != qtble::AdapterFacts::Bluez::Running || message.arguments().size() < 3) return;
    const QString interface = message.arguments().at(0).toString();
    const auto changed = qdbus_cast<QVariantMap>(message.arguments().at(1));
    const QStringList invalidated = message.arguments().at(2).toStringList();
    report(model_.changeProperties(message.path(), interface, changed, invalidated));
    // Of the properties handled here only the adapter's enter state(), so the frequent device
    // changes skip the comparison.
    if (interface == QLatin1StringView("org.bluez.Adapter1")) publishState();
}

void BluezObjects::report(const BluezModel::Update& update) {
    if (update.seen) emit deviceSeen(*update.seen);
    if (update.connectionChanged) {
        // The flag is read back from the model, limited to the adapter in use; a device not found
        // there is reported as not connected.
        const std::optional<BluezDevice> device = model_.device(*update.connectionChanged);
        emit deviceConnectionChanged(*update.connectionChanged, device && device->connected);
    }
}

void BluezObjects::publishState() {
    const AdapterState now = state();
    if (now == published_) return;
    // Stored before the signal, so that a slot leading back here compares with the new state and
    // does not emit it twice.
    published_ = now;
    emit stateChanged(now);
}
