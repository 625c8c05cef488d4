#pragma once
// What the user sees of the account's work: the status line and the busy flag. An operation the user started
// runs through `run`: its progress text (if any) shows while it runs, then its result text or its failure's
// description (also logged as an error). A cancelled one leaves the status empty. Operations may overlap;
// whichever ends first clears `busy`. Main thread only.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "Account/AccountError.hpp"

class AccountOperations final : public QObject {
    Q_OBJECT
public:
    using Finish = std::function<void(AccountResult<QString>)>;
    using Operation = std::function<void(Finish)>;

    bool busy() const { return busy_; }
    const QString& status() const { return status_; }

    void run(std::optional<QString> progress, Operation operation);
    // A new status line; one that is not empty goes to the log, cleaned of what a server may have put in it.
    void setStatus(const QString& status);

signals:
    void busyChanged();
    void statusTextChanged();

private:
    void setBusy(bool busy);

    bool busy_ = false;
    QString status_;
};
