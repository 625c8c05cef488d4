/*
 * Holds a desktop inhibition by walking a chain of D-Bus services until one grants it. `begin`
 * releases what is held and starts `ask`, which builds the message with `call`, sends it without
 * waiting and, when the reply arrives, lets `take` store the portal request path, the cookie or
 * the descriptor. A refusal moves `ask` one service on, carrying the error names along until the
 * chain ends and `failureText` turns them into one answer. `holder_` records which service granted
 * the inhibition, and `end` relies on it to pick the matching way of release.
 */
#include "Support/Inhibitor.hpp"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString portalRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// The flags are single bits and are sent together as 4 | 8 = 12. They are `uint` because the D-Bus
// signature follows the C++ type.
constexpr uint portalSuspend = 4;
constexpr uint portalIdle = 8;

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindInterface = QStringLiteral("org.freedesktop.login1.Manager");

const QString applicationName = QStringLiteral("Pedalwick");

// The errors of a service that is simply not there.
bool absent(const QString& error) {
    return error.isEmpty() || error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           error == QLatin1String("org.freedesktop.DBus.Error.Disconnected");
}

// One text per cause: services that are not there, or the errors of those that are.
QString failureText(const QStringList& errors) {
    QStringList real;
    for (const QString& error : errors) {
        if (!absent(error) && !real.contains(error)) real << error;
    }
    if (real.isEmpty()) return QStringLiteral("no inhibitor service answered");
    return QStringLiteral("no inhibitor service answered (%1)").arg(real.join(QStringLiteral(", ")));
}

}  // namespace

DBusInhibitor::DBusInhibitor(QDBusConnection sessionBus, QDBusConnection systemBus, int timeoutMs)
    : session_(std::move(sessionBus)), system_(std::move(systemBus)), timeoutMs_(timeoutMs) {}

// Nothing is released here: the bus services drop the inhibitions of a client that goes away, and the logind
// descriptor closes with this object.
DBusInhibitor::~DBusInhibitor() = default;

// Releasing first matters because `take` overwrites the stored path, cookie or descriptor, and an
// inhibition still held under the old value could then no longer be ended.
void DBusInhibitor::begin(const QString& reason, Answer answered) {
    end();
    ask(Service::Portal, reason, std::move(answered), {});
}

// Builds the request in the argument order and types each service expects; only `None` has no
// message.
std::optional<QDBusMessage> DBusInhibitor::call(Service service, const QString& reason) const {
    QDBusMessage message;
    switch (service) {
        case Service::Portal:
            message = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Inhibit"));
            message << QString() << (portalSuspend | portalIdle) << QVariantMap{{QStringLiteral("reason"), reason}};
            return message;
        case Service::ScreenSaver:
            // The screen saver's bus name is also its interface name, so one constant fills both
            // places.
            message = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                     QStringLiteral("Inhibit"));
            message << applicationName << reason;
            return message;
        case Service::Logind:
            message = QDBusMessage::createMethodCall(logindService, logindPath, logindInterface, QStringLiteral("Inhibit"));
            // logind takes a colon-separated list of what to inhibit; "block" forbids it for as
            // long as the lock is held, where "delay" would only postpone it.
            message << QStringLiteral("idle:sleep") << applicationName << reason << QStringLiteral("block");
            return message;
        case Service::None:
            break;
    }
    return std::nullopt;
}

// Each step either answers or hands `answered` on to the next step, so the callback has one owner
// at a time. With neither bus connected, the chain runs through without a call and answers before
// `begin` returns.
void DBusInhibitor::ask(Service service, const QString& reason, Answer answered, QStringList errors) {
    if (service == Service::None) {
        answered(failureText(errors));
        return;
    }
    const Service next = service == Service::Portal ? Service::ScreenSaver
                         : service == Service::ScreenSaver ? Service::Logind
                                                           : Service::None;
    // logind lives on the system bus, the other two on the session bus. A bus that is not
    // connected is skipped without adding an error.
    QDBusConnection& bus = service == Service::Logind ? system_ : session_;
    if (!bus.isConnected()) {
        ask(next, reason, std::move(answered), std::move(errors));
        return;
    }
    // `call` has a message here, since `None` returned above. Parenting the watcher to `calls_`
    // and using it as the connection's context keeps the lambda from running with a dangling
    // `this`.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(*call(service, reason), timeoutMs_), &calls_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &calls_,
                     [this, watcher, service, next, reason, answered = std::move(answered), errors]() mutable {
                         // The watcher is the sender of this signal and is still read below, so
                         // its deletion waits for the event loop.
                         watcher->deleteLater();
                         if (!watcher->isError() && take(service, *watcher)) {
                             // Set before answering, so that a callback which calls `end` at once
                             // releases this inhibition.
                             holder_ = service;
                             answered(std::nullopt);
                             return;
                         }
                         errors << watcher->error().name();
                         ask(next, reason, std::move(answered), std::move(errors));
                     });
}

// Checks the reply's first argument for the type the service should return and stores what `end`
// will need. A reply of another type counts as a refusal, and `ask` goes on.
bool DBusInhibitor::take(Service service, const QDBusPendingCall& reply) {
    const QDBusMessage message = reply.reply();
    if (message.type() != QDBusMessage::ReplyMessage || message.arguments().isEmpty()) return false;
    const QVariant first = message.arguments().constFirst();
    switch (service) {
        case Service::Portal:
            if (!first.canConvert<QDBusObjectPath>()) return false;
            portalRequest_ = first.value<QDBusObjectPath>().path();
            return !portalRequest_.isEmpty();
        case Service::ScreenSaver:
            // The type must match exactly, because the cookie goes back in `UnInhibit` as the same
            // unsigned type. The value itself is not checked, so 0 is a valid cookie.
            if (first.typeId() != QMetaType::UInt) return false;
            screenSaverCookie_ = first.toUInt();
            return true;
        case Service::Logind:
            if (!first.canConvert<QDBusUnixFileDescriptor>()) return false;
            // Keeping the descriptor open is what holds the logind lock.
            logindLock_ = first.value<QDBusUnixFileDescriptor>();
            return logindLock_.isValid();
        case Service::None:
            break;
    }
    return false;
}

// With no holder this does nothing, so repeated calls are harmless. The replies to the release
// calls are not waited for.
void DBusInhibitor::end() {
    switch (holder_) {
        case Service::Portal:
            // The portal has no counterpart to `Inhibit`; the inhibition ends by closing the
            // request object whose path it returned.
            session_.asyncCall(QDBusMessage::createMethodCall(portalService, portalRequest_, portalRequestInterface,
                                                              QStringLiteral("Close")),
                               timeoutMs_);
            portalRequest_.clear();
            break;
        case Service::ScreenSaver: {
            QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                               QStringLiteral("UnInhibit"));
            call << screenSaverCookie_;
            session_.asyncCall(call, timeoutMs_);
            break;
        }
        case Service::Logind:
            logindLock_ = QDBusUnixFileDescriptor();  // closing the descriptor ends the inhibition
            break;
        case Service::None:
            break;
    }
    holder_ = Service::None;
}
