#pragma once
// The account's Strava connection: the waitlist, connecting through the server's connect page in the
// browser (its answer comes back as an address of the application's scheme, like the sign-in's) and
// disconnecting. Pressed again while a connection waits, it ends that one as cancelled and starts anew; the
// wait running out ends it as cancelled too. Every outcome shows after the user is reloaded. Main thread only.
#include <QObject>
#include <QUrl>
#include <optional>

#include "Account/AccountOperations.hpp"
#include "Account/AccountTiming.hpp"
#include "Support/DesktopOpener.hpp"
#include "Support/Scheduler.hpp"

class AccountRequests;
class AccountTokens;
class AccountUser;

class StravaConnection final : public QObject {
    Q_OBJECT
public:
    struct Parts {
        AccountRequests& requests;
        const AccountTokens& tokens;
        AccountUser& user;
        AccountOperations& operations;
    };
    StravaConnection(Parts parts, Scheduler& scheduler, const OpenUrl& openUrl, const AccountTiming& timing)
        : parts_(parts), scheduler_(scheduler), openUrl_(openUrl), timing_(timing) {}

    // A connection waits for the browser's answer.
    bool connecting() const { return pending_.has_value(); }

    // Puts the user on the waitlist with the account's e-mail address.
    void joinWaitlist();
    void connectStrava();
    // The browser's answer to the connection that waits; dropped when none waits.
    void answer(const QUrl& callback);
    // Ends the connection that waits, if any, with `outcome`.
    void end(AccountResult<QString> outcome);
    void disconnectStrava();

private:
    // The connection waiting for the browser's answer.
    struct Pending {
        AccountOperations::Finish finish;
        ScheduledTask timeout;
    };

    const Parts parts_;
    Scheduler& scheduler_;
    const OpenUrl& openUrl_;
    const AccountTiming& timing_;

    std::optional<Pending> pending_;
    // Moves on with every connection started, so that the desktop's late word on an earlier one changes nothing.
    quint64 attempt_ = 0;
};
