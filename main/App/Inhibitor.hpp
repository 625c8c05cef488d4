#pragma once
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>

// Something that keeps the display and the computer from idle sleep while held.
class Inhibitor {
public:
    virtual ~Inhibitor() = default;
    // Asks to keep the display and the system awake; false when nobody agreed.
    virtual bool begin(const QString& reason) = 0;
    // Lets them sleep again (after a successful begin).
    virtual void end() = 0;
};

// Asks over D-Bus, in this order: the desktop portal (org.freedesktop.portal.Inhibit, idle and suspend), the
// screen saver (org.freedesktop.ScreenSaver) and logind (org.freedesktop.login1, idle and sleep, on the system
// bus). The first that answers holds the inhibition until `end`.
class DBusInhibitor final : public Inhibitor {
public:
    enum class Service { None, Portal, ScreenSaver, Logind };

    DBusInhibitor(QDBusConnection sessionBus, QDBusConnection systemBus, int timeoutMs = 2000);
    ~DBusInhibitor() override;

    bool begin(const QString& reason) override;
    void end() override;
    Service holder() const { return holder_; }

private:
    bool beginPortal(const QString& reason);
    bool beginScreenSaver(const QString& reason);
    bool beginLogind(const QString& reason);

    QDBusConnection session_;
    QDBusConnection system_;
    int timeoutMs_;
    Service holder_ = Service::None;
    QString portalRequest_;
    uint screenSaverCookie_ = 0;
    QDBusUnixFileDescriptor logindLock_;
};
