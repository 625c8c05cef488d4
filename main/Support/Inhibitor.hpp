#pragma once
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDBusMessage;
class QDBusPendingCall;

// Something that keeps the display and the computer from idle sleep while held.
class Inhibitor {
public:
    // How a request ended: nothing when it is held, else why nobody holds it (the same text for the same cause).
    using Answer = std::function<void(std::optional<QString> failure)>;

    virtual ~Inhibitor() = default;
    // Asks to keep the display and the system awake; returns at once, `answered` runs once on the main thread
    // when the request is settled (never after the inhibitor is gone).
    virtual void begin(const QString& reason, Answer answered) = 0;
    // Lets them sleep again (after a begin answered as held).
    virtual void end() = 0;
};

// Asks over D-Bus, in this order: the desktop portal (org.freedesktop.portal.Inhibit, idle and suspend), the
// screen saver (org.freedesktop.ScreenSaver) and logind (org.freedesktop.login1, idle and sleep, on the system
// bus). The first that answers holds the inhibition until `end`. Every call is asynchronous: a service that
// hangs costs its time-out, never the window's responsiveness.
class DBusInhibitor final : public Inhibitor {
public:
    enum class Service { None, Portal, ScreenSaver, Logind };

    DBusInhibitor(QDBusConnection sessionBus, QDBusConnection systemBus, int timeoutMs = 2000);
    ~DBusInhibitor() override;

    void begin(const QString& reason, Answer answered) override;
    void end() override;
    Service holder() const { return holder_; }

private:
    // Asks `service` (from Portal on); on a refusal, the next one; after logind, answers the failure.
    void ask(Service service, const QString& reason, Answer answered, QStringList errors);
    std::optional<QDBusMessage> call(Service service, const QString& reason) const;
    // Takes the reply of a successful call; false when it does not hold an inhibition.
    bool take(Service service, const QDBusPendingCall& reply);

    QDBusConnection session_;
    QDBusConnection system_;
    int timeoutMs_;
    Service holder_ = Service::None;
    QString portalRequest_;
    uint screenSaverCookie_ = 0;
    QDBusUnixFileDescriptor logindLock_;
    QObject calls_;  // the parent of the calls' watchers: none answers once this object is gone
};
