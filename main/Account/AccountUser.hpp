#pragma once
// Who the signed-in user is, as the account server describes it: loaded after a sign-in, at launch and every
// hour while signed in, and taken from every answer that carries the user record (the FTP saved, the Strava
// waitlist joined). Answers are shown in the order their requests were sent, and none of a sign-in that has
// since ended. A load that fails while signed in with no user known is tried again, quietly, after a growing
// pause, and at once after the next account request that succeeds, until a user has loaded: the views know
// nothing of the account until then. Main thread only.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "Account/AccountError.hpp"
#include "Account/AccountOperations.hpp"
#include "Account/AccountTiming.hpp"
#include "Support/Scheduler.hpp"
#include "account/api_records.hpp"
#include "recording/ftp_estimate.hpp"

class AccountRequests;
class AccountTokens;
namespace json {
class Writer;
}

class AccountUser final : public QObject {
    Q_OBJECT
public:
    AccountUser(AccountRequests& requests, const AccountTokens& tokens, AccountOperations& operations,
                Scheduler& scheduler, const AccountTiming& timing);

    const std::optional<account::APIUser>& user() const { return user_; }

    // Loads the signed-in user into `user`.
    void load(std::function<void(AccountResult<Unit>)> done);
    // The launch's reload: a failure shows on the status line.
    void reloadAtStart();
    // Reloads the user every `seconds` while signed in; a failure goes unseen (but a refused sign-in is told by
    // the store, as everywhere).
    void reloadEvery(double seconds);
    // An account request was answered with success: a load waiting to be tried again is tried now.
    void requestSucceeded();
    // Sends a request whose body is the JSON object `members` writes and whose answer is the user record:
    // `user` follows it and `result` finishes the operation.
    void sendForUser(const QByteArray& method, const QString& path, const std::function<void(json::Writer&)>& members,
                     const QString& result, AccountOperations::Finish finish);
    // Keeps a finished test's FTP at the account; the status keeps its text until the answer.
    void saveFtp(const recording::FtpEstimate& estimate);
    // The sign-in ended: no user, and nothing tried again.
    void forget();

signals:
    void userChanged();

private:
    // A request whose answer is the user record, numbered as sent.
    void ask(const QByteArray& method, const QString& path, std::optional<QByteArray> body,
             std::function<void(AccountResult<Unit>)> done);
    // A user record answered to the request numbered `asked` during the sign-in `session`: shown unless the
    // sign-in ended or the answer to a later request is shown already.
    void answered(quint64 asked, quint64 session, account::APIUser user);
    void setUser(std::optional<account::APIUser> user);
    // A load failed with `error`: while signed in with no user known, it is tried again after the next pause.
    void loadFailed(const AccountError& error);
    void retryNow();
    void stopRetrying();

    AccountRequests& requests_;
    const AccountTokens& tokens_;
    AccountOperations& operations_;
    Scheduler& scheduler_;
    const AccountTiming& timing_;

    std::optional<account::APIUser> user_;
    // Requests whose answer is the user record, numbered as sent; the number of the one shown.
    quint64 usersAsked_ = 0;
    quint64 userShownFrom_ = 0;
    ScheduledTask hourlyReload_;
    // The next try of a load that failed with no user known, and the pause before it (0: none has failed).
    ScheduledTask retry_;
    double retryPause_ = 0.0;
    // The first failure's text while the status line still shows it (empty once anything else showed there):
    // withdrawn once a user has loaded.
    QString failureShown_;
};
