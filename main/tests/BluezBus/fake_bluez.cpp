#include "fake_bluez.hpp"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <functional>

namespace {

QString python() {
    // Debian's interpreter carries python3-dbusmock; another python3 earlier on PATH may not.
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStringLiteral("python3") : system;
}

// Polls every 20 ms without running an event loop. The last call after the deadline catches a
// condition that came true during the final sleep.
bool waitUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done()) return true;
        QThread::msleep(20);
    }
    return done();
}

}  // namespace

FakeBluez::FakeBluez(With with) {
    ready_ = start(with);
}

FakeBluez::~FakeBluez() {
    stop();
}

bool FakeBluez::start(With with) {
    if (!dir_.isValid()) {
        problem_ = QStringLiteral("no temporary folder");
        return false;
    }
    const QString socket = dir_.filePath(QStringLiteral("sysbus.sock"));
    const QString address = QStringLiteral("unix:path=") + socket;
    daemon_.setStandardErrorFile(dir_.filePath(QStringLiteral("dbus-daemon.log")));
    // The daemon prints its address once it accepts connections.
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--address=") + address, QStringLiteral("--print-address=1")});
    // canReadLine covers an address line that was buffered before this wait began, for which
    // waitForReadyRead would wait in vain.
    if (!daemon_.waitForStarted(5000) ||
        !waitUntil([&] { return daemon_.waitForReadyRead(50) || daemon_.canReadLine(); }, 5000)) {
        problem_ = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
    if (with == With::NothingButTheBus) return QDBusConnection::systemBus().isConnected();

    bluez_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bluez_.setStandardOutputFile(dir_.filePath(QStringLiteral("fake-bluez.log")));
    bluez_.start(python(), {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                            QStringLiteral(PEDALWICK_TEST_DATA_DIR "/fake_bluez.py")});
    if (!bluez_.waitForStarted(5000)) {
        problem_ = QStringLiteral("python3 -m dbusmock did not start");
        return false;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    // The wait also ends when the process dies, so a missing Python module fails at once instead
    // of after 10 s. The state is then checked again to tell that exit from a successful
    // registration.
    if (!waitUntil([&] {
            return bluez_.state() != QProcess::Running ||
                   bus.interface()->isServiceRegistered(QStringLiteral("org.bluez")).value();
        }, 10000) || bluez_.state() != QProcess::Running) {
        problem_ = QStringLiteral("the BlueZ stand-in did not appear on the bus (is python3-dbusmock installed?)");
        return false;
    }
    if (with == With::Bluez) mock(QStringLiteral("AddAdapter"), {QStringLiteral("hci0"), QStringLiteral("pedalwick-test")});
    return true;
}

void FakeBluez::stop() {
    for (QProcess* process : {&bluez_, &daemon_}) {
        if (process->state() == QProcess::NotRunning) continue;
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
}

QDBusMessage FakeBluez::mock(const QString& method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                       QStringLiteral("org.bluez.Mock"), method);
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 5000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method.toStdString() << ": " << reply.errorMessage().toStdString();
    return reply;
}

// An error gives an invalid QVariant and, unlike in mock, no test failure, so a test may ask for
// an object that does not exist yet.
QVariant FakeBluez::property(const QString& path, const QString& interface, const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), path,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call.setArguments({interface, name});
    const QDBusReply<QDBusVariant> reply = QDBusConnection::systemBus().call(call, QDBus::Block, 5000);
    return reply.isValid() ? reply.value().variant() : QVariant();
}
