#pragma once
// A private system bus for one test process: its own dbus-daemon with, optionally, the BlueZ stand-in
// (python-dbusmock's bluez5 template plus GATT servers, data/fake_bluez.py) on it. The real system bus is never
// touched: DBUS_SYSTEM_BUS_ADDRESS points at the private one before anything opens the system bus, and
// QtBluetooth is told to use BlueZ's LE D-Bus API. Everything started is stopped and removed at the end.
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

// The address the tests give the stand-in's trainer.
inline const QString fakeTrainerAddress = QStringLiteral("AA:BB:CC:DD:EE:01");
// The stand-in's heart-rate strap: its address and GATT table (a Heart Rate Measurement to subscribe to).
inline const QString fakeStrapAddress = QStringLiteral("AA:BB:CC:DD:EE:02");
inline constexpr const char* fakeStrapGatt = R"({"name": "HRM-Pro", "advertised": ["180d"], "services": [
    {"uuid": "180d", "characteristics": [{"uuid": "2a37", "flags": ["notify"]}]}]})";

class FakeBluez {
public:
    // BlueZ with the adapter hci0, BlueZ without any adapter yet, or a bus without BlueZ.
    enum class With { Bluez, BluezWithoutAdapter, NothingButTheBus };
    explicit FakeBluez(With with = With::Bluez);
    ~FakeBluez();
    FakeBluez(const FakeBluez&) = delete;
    FakeBluez& operator=(const FakeBluez&) = delete;

    bool ready() const { return ready_; }
    const QString& problem() const { return problem_; }

    // Calls a method of the stand-in's org.bluez.Mock interface; fails the test on a D-Bus error.
    QDBusMessage mock(const QString& method, const QVariantList& args = {});
    // A property of an object of the stand-in, through org.freedesktop.DBus.Properties.
    QVariant property(const QString& path, const QString& interface, const QString& name);

private:
    bool start(With with);
    void stop();

    QTemporaryDir dir_;
    QProcess daemon_;
    QProcess bluez_;
    bool ready_ = false;
    QString problem_;
};
