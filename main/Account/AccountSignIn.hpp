#pragma once
// Signing in through the browser: the authorization code with PKCE, the answer coming back as a
// "pedalwick://oauth-callback" address handed over by a later launch, then the token exchange and the user's
// first load. Pressed again while a sign-in waits (the browser tells nothing when its page is closed), it gives
// that sign-in up and starts a fresh one; the given-up one's answer, should it still come, is dropped. The wait
// running out ends it as cancelled. Also the identity provider's settings page. Main thread only.
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "Account/AccountConfig.hpp"
#include "Account/AccountOperations.hpp"
#include "Account/AccountTiming.hpp"
#include "Account/Pkce.hpp"
#include "Support/DesktopOpener.hpp"
#include "Support/Scheduler.hpp"

class AccountTokens;
class AccountUser;

class AccountSignIn final : public QObject {
    Q_OBJECT
public:
    struct Parts {
        AccountTokens& tokens;
        AccountUser& user;
        AccountOperations& operations;
    };
    AccountSignIn(const std::optional<AccountConfig>& config, Parts parts, Scheduler& scheduler, const OpenUrl& openUrl,
                  const AccountTiming& timing)
        : config_(config), parts_(parts), scheduler_(scheduler), openUrl_(openUrl), timing_(timing) {}

    bool signingIn() const { return pending_.has_value(); }

    // Starts a sign-in in the browser once the keychain has answered; nothing without a configuration.
    void signIn();
    // The browser's answer to a sign-in (an address that does not parse included); dropped when none waits.
    void answer(const QUrl& url);
    // Ends the sign-in that waits, if any, with `outcome`.
    void end(AccountResult<QString> outcome);
    // Opens the identity provider's settings page in the browser; nothing without a configuration.
    void openSettings();

signals:
    void signingInChanged();

private:
    void start();
    QUrl authorizeUrl(const Pkce& values) const;
    void complete(const Pkce& values, const QUrl& callback, AccountOperations::Finish finish);

    // The sign-in waiting for the browser's answer.
    struct Pending {
        Pkce values;
        AccountOperations::Finish finish;
        ScheduledTask timeout;
    };

    const std::optional<AccountConfig>& config_;
    const Parts parts_;
    Scheduler& scheduler_;
    const OpenUrl& openUrl_;
    const AccountTiming& timing_;

    std::optional<Pending> pending_;
    // The state values of sign-ins given up for a fresh one (the newest few): their answers are dropped.
    QStringList givenUp_;
    // Moves on with every sign-in started, so that the desktop's late word on an earlier one changes nothing.
    quint64 attempt_ = 0;
};
