#pragma once
// Who the signed-in user is, as the account server describes it: loaded after a sign-in, at launch and every
// hour while signed in, and taken from every answer that carries the user record (the FTP saved, the Strava
// waitlist joined). Answers are shown in the order their requests were sent, and none of a sign-in that has
// since ended. Main thread only.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "Account/AccountError.hpp"
#include "Account/AccountOperations.hpp"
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
    AccountUser(AccountRequests& requests, const AccountTokens& tokens, AccountOperations& operations)
        : requests_(requests), tokens_(tokens), operations_(operations) {}

    const std::optional<account::APIUser>& user() const { return user_; }

    // Loads the signed-in user into `user`.
    void load(std::function<void(AccountResult<Unit>)> done);
    // The launch's reload: a failure shows on the status line.
    void reloadAtStart();
    // Reloads the user every `seconds` while signed in; a failure goes unseen.
    void reloadEvery(Scheduler& scheduler, double seconds);
    // Sends a request whose body is the JSON object `members` writes and whose answer is the user record:
    // `user` follows it and `result` finishes the operation.
    void sendForUser(const QByteArray& method, const QString& path, const std::function<void(json::Writer&)>& members,
                     const QString& result, AccountOperations::Finish finish);
    // Keeps a finished test's FTP at the account; the status keeps its text until the answer.
    void saveFtp(const recording::FtpEstimate& estimate);
    // The sign-in ended: no user.
    void forget() { setUser(std::nullopt); }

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

    AccountRequests& requests_;
    const AccountTokens& tokens_;
    AccountOperations& operations_;

    std::optional<account::APIUser> user_;
    // Requests whose answer is the user record, numbered as sent; the number of the one shown.
    quint64 usersAsked_ = 0;
    quint64 userShownFrom_ = 0;
    ScheduledTask hourlyReload_;
};
