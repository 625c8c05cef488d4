#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "Support/Scheduler.hpp"

class AccountStore;
class ExtrasStore;
class SensorStore;
class Settings;
class WindowServices;

// The main window's answers to the stores: a ramp or 20-minute test's result becomes the rider's FTP
// setting, a workout that becomes the pending push ends overlay mode and opens the push popover, a pending
// workout the account server took (a quit would let it go without asking) no longer waits on disk and is
// finished once the account lets go of its upload job (signed out, the account deleted, the sign-in refused);
// every minute each open extra panel is counted for usage. Main thread only.
class WindowReactions : public QObject {
public:
    struct Targets {
        SensorStore& sensors;
        ExtrasStore& extras;
        Settings& settings;
        Scheduler& scheduler;
        WindowServices& services;
        std::function<void()> workoutFinished;
        // Finishes the pending workout as the push popover's "Done" does.
        std::function<void()> finishPending = {};
        // None: the account is never signed in.
        AccountStore* account = nullptr;
    };
    static constexpr double usageMinuteSeconds = 60.0;

    explicit WindowReactions(Targets targets, QObject* parent = nullptr);

private:
    void snapshotChanged();
    void pendingChanged();
    void uploadChanged();
    void usageMinute();

    Targets targets_;
    std::optional<int> ftpWatts_;
    bool pending_ = false;
    // The workout id of the pending workout the account server took, while it waits.
    std::optional<QString> handedOver_;
    ScheduledTask minute_;
};
