/*
 * Holds one inhibition at a time, got from the first of three D-Bus services that grants it. Each
 * service hands back a different token (a request path, a cookie or a file descriptor); begin
 * stores it and notes the service in holder_, and end uses holder_ to pick the matching way to
 * release it. The calls block the calling thread, each for at most timeoutMs_: with the default
 * 2000, three silent services cost about 6 seconds.
 */
#include "App/Inhibitor.hpp"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString portalRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// Bit flags, sent together as 4 | 8 = 12. They are uint because QtDBus derives the wire type from
// the C++ type, and an int would not match the method's signature.
constexpr uint portalSuspend = 4;
constexpr uint portalIdle = 8;

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindInterface = QStringLiteral("org.freedesktop.login1.Manager");

const QString applicationName = QStringLiteral("Pedalwick");

// The reply's first argument when the call succeeded with one.
QVariant firstReply(const QDBusMessage& reply) {
    // An error or a timeout comes back as a message of another type and gives an invalid QVariant,
    // which the type checks of the callers turn down, so they try no further.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst();
}

}  // namespace

DBusInhibitor::DBusInhibitor(QDBusConnection sessionBus, QDBusConnection systemBus, int timeoutMs)
    : session_(std::move(sessionBus)), system_(std::move(systemBus)), timeoutMs_(timeoutMs) {}

// Nothing is released here: the bus services drop the inhibitions of a client that goes away, and the logind
// descriptor closes with this object.
DBusInhibitor::~DBusInhibitor() = default;

bool DBusInhibitor::begin(const QString& reason) {
    // Releases what is held first: a second grant would overwrite the stored token, and the
    // earlier inhibition could no longer be ended. If nobody agrees afterwards, the old one is
    // gone as well.
    end();
    if (beginPortal(reason)) holder_ = Service::Portal;
    else if (beginScreenSaver(reason)) holder_ = Service::ScreenSaver;
    else if (beginLogind(reason)) holder_ = Service::Logind;
    return holder_ != Service::None;
}

bool DBusInhibitor::beginPortal(const QString& reason) {
    if (!session_.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Inhibit"));
    call << QString() << (portalSuspend | portalIdle) << QVariantMap{{QStringLiteral("reason"), reason}};
    const QVariant handle = firstReply(session_.call(call, QDBus::Block, timeoutMs_));
    if (!handle.canConvert<QDBusObjectPath>()) return false;
    // The handle names a request object that lives as long as the inhibition; `end` calls Close on
    // this path, not on the portal's own.
    portalRequest_ = handle.value<QDBusObjectPath>().path();
    return !portalRequest_.isEmpty();
}

bool DBusInhibitor::beginScreenSaver(const QString& reason) {
    if (!session_.isConnected()) return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("Inhibit"));
    call << applicationName << reason;
    const QVariant cookie = firstReply(session_.call(call, QDBus::Block, timeoutMs_));
    // The exact type is required because toUInt would turn an unsuitable reply into 0, which could
    // not be told from a real cookie.
    if (cookie.typeId() != QMetaType::UInt) return false;
    screenSaverCookie_ = cookie.toUInt();
    return true;
}

bool DBusInhibitor::beginLogind(const QString& reason) {
    if (!system_.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(logindService, logindPath, logindInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("idle:sleep") << applicationName << reason << QStringLiteral("block");
    const QVariant lock = firstReply(system_.call(call, QDBus::Block, timeoutMs_));
    if (!lock.canConvert<QDBusUnixFileDescriptor>()) return false;
    // The inhibition lasts while the descriptor is open. This copy shares it and keeps it open
    // after the reply is destroyed.
    logindLock_ = lock.value<QDBusUnixFileDescriptor>();
    return logindLock_.isValid();
}

void DBusInhibitor::end() {
    // Does nothing when no service holds, so a repeated call is harmless. The replies to Close and
    // UnInhibit are not looked at: holder_ is reset even if the call fails.
    switch (holder_) {
        case Service::Portal:
            session_.call(QDBusMessage::createMethodCall(portalService, portalRequest_, portalRequestInterface,
                                                         QStringLiteral("Close")),
                          QDBus::Block, timeoutMs_);
            portalRequest_.clear();
            break;
        case Service::ScreenSaver: {
            QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                               QStringLiteral("UnInhibit"));
            // Meaningful only while holder_ is ScreenSaver; the old number stays in the field
            // afterwards.
            call << screenSaverCookie_;
            session_.call(call, QDBus::Block, timeoutMs_);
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
