#pragma once
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "Account/AccountConfig.hpp"
#include "Account/AccountEndpoints.hpp"
#include "Account/AccountError.hpp"
#include "Account/Pkce.hpp"
#include "Account/RefreshTokenStore.hpp"
#include "Support/DesktopOpener.hpp"
#include "Support/Http.hpp"
#include "Support/Scheduler.hpp"
#include "Account/AccountStatus.hpp"
#include "account/api_records.hpp"
#include "recording/ftp_estimate.hpp"

class Clock;
namespace recording {
class WorkoutRecording;
}
class Secrets;
class Settings;

// The application's one link to the user's account: whether an account can be used (a configuration exists),
// whether the user is signed in, who the user is, the upload job being followed and what the last account
// operation reported. It holds the access token in memory and the refresh token in the keychain, refreshes
// the access token when a request needs it (one refresh at a time, shared by every caller that waits), and
// reloads the user at start and every hour while signed in. Until the keychain has answered whether a sign-in is
// stored (a locked keyring may first ask for its password) the store is checking the keyring: it counts as
// signed out, and account requests, sign-in and sign-out and the browser's answers wait for the keychain.
// `statusChanged` (of AccountStatus) tells of a new state or e-mail, or the keyring checked; `statusTextChanged`
// of a new status line. Other features reach the server through its `AccountEndpoints`. Main thread only.
class AccountStore : public AccountStatus, public AccountEndpoints {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool configured READ configured CONSTANT)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY statusChanged)
    Q_PROPERTY(QString email READ email NOTIFY statusChanged)
    Q_PROPERTY(bool checkingKeyring READ checkingKeyring NOTIFY statusChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY busyChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusTextChanged)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY userChanged)
    Q_PROPERTY(bool stravaConnected READ stravaConnected NOTIFY userChanged)
    Q_PROPERTY(bool webhookConfigured READ webhookConfigured NOTIFY userChanged)
    Q_PROPERTY(bool stravaFull READ stravaFull NOTIFY userChanged)
    Q_PROPERTY(bool stravaWaitlisted READ stravaWaitlisted NOTIFY userChanged)
public:
    using State = AccountState;

    // The user-defaults key that keeps the signed-in user's e-mail address across launches.
    static const QString emailKey;  // "accountEmail"

    // Every wait the store makes.
    struct Timing {
        double userReloadSeconds = 3600.0;  // the hourly reload of the user
        int requestTimeoutMs = 60'000;      // each request to the account server and the identity provider
        double expiryMarginSeconds = 60.0;  // an access token is dropped this long before the provider's expiry
        double signInWaitSeconds = 600.0;   // a sign-in or Strava page whose browser never calls back: cancelled
        double jobPollSeconds = 3.0;        // between two polls of an upload job
        int jobPollLimit = 60;              // polls of one job before the store stops following it
    };

    // Asks the desktop to open an address in the default browser, and tells whether it could.
    using OpenUrl = ::OpenUrl;
    // One push attempt for usage counting: whether it ended well, its code ("complete", "failed",
    // "unreachable", "rejected") and the seconds from the push to the job's end when known.
    using PushResult = std::function<void(bool ok, const QString& code, std::optional<double> seconds)>;

    struct Services {
        Settings& settings;
        Secrets& secrets;
        Scheduler& scheduler;
        const Clock& clock;
        HttpClient http;
        OpenUrl openUrl = {};
        PushResult pushResult = {};
    };

    // Makes the store with the configuration read at start (none: not configured), asks the keychain for the
    // stored sign-in when configured (without waiting for its answer), and starts the hourly reload of the
    // user; the start-up reload follows the keychain's answer.
    AccountStore(std::optional<AccountConfig> config, Services services, Timing timing, QObject* parent = nullptr);
    ~AccountStore() override;

    State state() const override { return state_; }
    QString email() const override { return email_; }
    bool configured() const { return config_.has_value(); }
    // The keychain has not yet answered whether a sign-in is stored.
    bool checkingKeyring() const { return checkingKeyring_; }
    // The workout of the upload job being followed, if any.
    std::optional<QString> lastUploadWorkoutId() const override;
    const std::optional<account::APIUser>& user() const { return user_; }
    const std::optional<account::APIJob>& job() const { return job_; }
    bool busy() const { return busy_; }
    QString status() const { return status_; }
    const std::optional<AccountConfig>& config() const { return config_; }

    bool hasUser() const { return user_.has_value(); }
    bool stravaConnected() const { return user_ && user_->strava.connected; }
    bool webhookConfigured() const { return user_ && user_->webhook && user_->webhook->configured; }
    bool stravaFull() const { return user_ && user_->strava.full.value_or(false); }
    bool stravaWaitlisted() const { return user_ && user_->strava.waitlisted.value_or(false); }

    bool signingIn() const { return pendingSignIn_.has_value(); }
    // A Strava connection waits for the browser's answer.
    bool connectingStrava() const { return pendingConnect_.has_value(); }
    // The upload job is still being polled.
    bool followingJob() const { return jobPoll_.active(); }

    // Starts the sign-in in the browser (authorization code with PKCE) and returns at once; the browser's
    // answer comes back through `receiveCallback`. When the desktop cannot open the browser the sign-in ends at
    // once with "Could not open the sign-in window". Pressed again while a sign-in waits (the browser tells
    // nothing when its page is closed), it gives that sign-in up and starts a fresh one; the given-up one's
    // answer, should it still come, is dropped. The wait running out ends it as cancelled. Nothing at all
    // without a configuration.
    Q_INVOKABLE void signIn();
    // Revokes and forgets the sign-in; the status reads "Signed out".
    Q_INVOKABLE void signOut();
    // Opens the identity provider's settings page in the browser; nothing without a configuration.
    Q_INVOKABLE void openLoginSettings();
    // An address of the application's scheme the browser sent (through a later launch): "pedalwick://oauth-
    // callback" ends the sign-in that waits, any other the Strava connection that waits; one that does not
    // parse ends the sign-in that waits as not matching its request. True when it was of the scheme; it must
    // then never be logged (a sign-in's carries its code). Kept until the keychain has answered.
    bool receiveCallback(const QString& address);
    bool receiveCallback(const QUrl& url) { return receiveCallback(url.toString(QUrl::FullyEncoded)); }
    // Whether `address` is of the application's own scheme ("pedalwick:" in any letter case), however
    // malformed the rest of it.
    static bool isCallback(const QString& address);

    // Deletes the account at the server, then revokes and forgets the sign-in. Reports through `status`.
    Q_INVOKABLE void deleteAccount();

    // Keeps a finished test's FTP at the account; the status keeps its text until the answer.
    void saveFtp(const recording::FtpEstimate& estimate);
    // Puts the user on the Strava waitlist.
    Q_INVOKABLE void joinStravaWaitlist();
    // Opens the server's Strava connect page in the browser; the outcome comes back through
    // `receiveCallback` and shows after the user is reloaded. Pressed again while a connection waits, it ends
    // that one as cancelled and starts anew; the wait running out ends it as cancelled too.
    Q_INVOKABLE void connectStrava();
    Q_INVOKABLE void disconnectStrava();

    void loadTerritory(Done<std::optional<QByteArray>> done) override;
    void saveTerritory(const QByteArray& board, Done<Unit> done) override;
    void sendUsage(const QByteArray& body, Done<Unit> done) override;
    void sendEquipmentReport(const QString& json) override;
    void equipmentReports(Done<std::vector<account::EquipmentReportSummary>> done) override;
    void sendCrashReport(const QByteArray& body, Done<Unit> done) override;
    // Uploads the finished workout (AccountUpload.cpp) and returns at once: the server answers with an upload
    // job, which is published as `job` and, while it uploads, polled until it is complete or failed, or at
    // most `jobPollLimit` times, after which the status says to look on Strava later. Reports through `status`
    // and `busy`.
    void push(const std::shared_ptr<recording::WorkoutRecording>& recording);
    // Stops following the job and forgets it; `status` keeps its text.
    void forgetJob();

    // The answer of a request to the account server: its body on success.
    using Reply = std::function<void(AccountResult<QByteArray>)>;
    // One request to the account server: `path` below the API base without a leading "/" (already
    // percent-encoded; join server ids with `pathSegment`), the JSON `body` if any, and whether it carries the
    // access token. A 401 to an authorised request is repeated once with a fresh access token. Failures come
    // back as texts for the status line.
    void send(const QByteArray& method, const QString& path, std::optional<QByteArray> body, bool authorized, Reply done);

    // An operation the user started: `progress` (if any) shows while it runs, then its result text or its
    // failure's description (also logged as an error). A cancelled one leaves the status empty.
    using Finish = std::function<void(AccountResult<QString>)>;
    using Operation = std::function<void(Finish)>;
    void run(std::optional<QString> progress, Operation operation);

    // Loads the signed-in user into `user`.
    void loadUser(std::function<void(AccountResult<Unit>)> done);

    // One request to the identity provider's token endpoint with `fields` as its form; keeps what the answer
    // brings (access token and its expiry, the refresh token, the e-mail claim of the id token).
    void tokenRequest(const QMap<QString, QString>& fields, std::function<void(AccountResult<Unit>)> done);
    // An access token that has not expired, refreshed with the stored refresh token when needed.
    void validAccessToken(std::function<void(AccountResult<QString>)> done);
    // Asks the identity provider to revoke the stored refresh token; the answer is not awaited.
    void revokeRefreshToken();
    // Forgets every trace of the sign-in (keychain item, "accountEmail", tokens, user, job).
    void clearSession();

    // The form encoding of token endpoint bodies ("+" sent as "%2B").
    static QByteArray form(const QMap<QString, QString>& fields);

    // The identity provider's address below its endpoint, for example "oauth2/token".
    QUrl providerUrl(const QString& path) const;

signals:
    void userChanged();
    void jobChanged();
    void busyChanged();
    void statusTextChanged();

private:
    // Runs `action` now, or once the keychain has answered.
    void whenReady(std::function<void()> action);
    void keyringAnswered();
    void setState(State state);
    void setEmail(const QString& email);
    void setUser(std::optional<account::APIUser> user);
    // A user record answered to the request numbered `asked` (from `askForUser`) during the sign-in `session`:
    // shown unless the sign-in ended or the answer to a later request is shown already.
    quint64 askForUser() { return ++usersAsked_; }
    void userAnswered(quint64 asked, quint64 session, account::APIUser user);
    void setJob(std::optional<account::APIJob> job);
    void setBusy(bool busy);
    void setStatus(const QString& status);

    void sendOnce(const QByteArray& method, const QString& path, std::optional<QByteArray> body, bool authorized,
                  bool retried, Reply done);
    void dispatch(HttpRequest request, std::function<void(HttpOutcome)> done);
    void finishRefresh(AccountResult<QString> outcome);
    void reloadAtStart();
    void takeCallback(const QUrl& url);
    void startSignIn();
    QUrl authorizeUrl(const Pkce& values) const;
    void completeSignIn(const Pkce& values, const QUrl& callback, Finish finish);
    void endPendingSignIn(AccountResult<QString> outcome);
    // Sends a request whose answer is the user record: `user` follows it and `result` finishes the operation.
    void sendForUser(const QByteArray& method, const QString& path, QByteArray body, const QString& result, Finish finish);
    void completeConnect(const QUrl& callback);
    void endPendingConnect(AccountResult<QString> outcome);
    void track(account::APIJob job);
    void pollJob(QString path, int cycle);
    void jobEnded(const account::APIJob& job);
    void followJobEnded();

    // The sign-in waiting for the browser's answer.
    struct PendingSignIn {
        Pkce values;
        Finish finish;
        ScheduledTask timeout;
    };

    const std::optional<AccountConfig> config_;
    Settings& settings_;
    Scheduler& scheduler_;
    const Clock& clock_;
    HttpClient http_;
    const OpenUrl openUrl_;
    const Timing timing_;
    RefreshTokenStore refreshToken_;
    const PushResult pushResult_;

    State state_ = State::notConfigured;
    bool checkingKeyring_ = false;
    // What waits for the keychain's answer, in the order asked.
    std::vector<std::function<void()>> whenReady_;
    QString email_;
    std::optional<account::APIUser> user_;
    // Requests whose answer is the user record, numbered as sent; the number of the one shown.
    quint64 usersAsked_ = 0;
    quint64 userShownFrom_ = 0;
    std::optional<account::APIJob> job_;
    bool busy_ = false;
    QString status_;

    std::optional<QString> accessToken_;
    double accessExpiry_ = -std::numeric_limits<double>::infinity();  // monotonic seconds
    // Callers waiting for the refresh in flight; empty when none is.
    std::vector<std::function<void(AccountResult<QString>)>> refreshWaiters_;
    bool refreshing_ = false;
    // Moves on with every `clearSession`, so an answer to a request of an earlier sign-in changes nothing.
    quint64 session_ = 0;
    ScheduledTask hourlyReload_;
    std::optional<PendingSignIn> pendingSignIn_;
    // The state values of sign-ins given up for a fresh one (the newest few): their answers are dropped.
    QStringList givenUpSignIns_;
    // Moves on with every sign-in started, so that the desktop's late word on an earlier one changes nothing.
    quint64 signInAttempt_ = 0;
    // The Strava connection waiting for the browser's answer.
    struct PendingConnect {
        Finish finish;
        ScheduledTask timeout;
    };
    std::optional<PendingConnect> pendingConnect_;
    quint64 connectAttempt_ = 0;

    // The poll of the job being followed: its next cycle's wait, and a count that moves on whenever the
    // following ends, so that an answer to a poll of a job no longer followed changes nothing.
    ScheduledTask jobPoll_;
    quint64 jobFollow_ = 0;
    std::optional<double> pushStartedAt_;  // monotonic seconds
};
