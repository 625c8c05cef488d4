#pragma once
// The application's one link to the user's account, and the one account object the views and the window know:
// whether an account can be used (a configuration exists), whether the user is signed in, who the user is, the
// upload job being followed and what the last account operation reported. It owns the parts that do the work
// (see README.md) and forwards each call to the part whose job it is; each property reads a part, and each
// change a part announces is published under the store's signal of the same meaning. `statusChanged` (of
// AccountStatus) tells of a new state or e-mail, or the keyring checked; `statusTextChanged` of a new status
// line. Other features reach the server through its `AccountEndpoints`. Main thread only.
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Account/AccountConfig.hpp"
#include "Account/AccountEndpoints.hpp"
#include "Account/AccountError.hpp"
#include "Account/AccountHttp.hpp"
#include "Account/AccountOperations.hpp"
#include "Account/AccountRequests.hpp"
#include "Account/AccountSignIn.hpp"
#include "Account/AccountStatus.hpp"
#include "Account/AccountTiming.hpp"
#include "Account/AccountTokens.hpp"
#include "Account/AccountUpload.hpp"
#include "Account/AccountUser.hpp"
#include "Account/FeatureEndpoints.hpp"
#include "Account/StravaConnection.hpp"
#include "Support/DesktopOpener.hpp"
#include "Support/Http.hpp"
#include "Support/Scheduler.hpp"
#include "account/api_records.hpp"
#include "recording/ftp_estimate.hpp"

class Clock;
namespace recording {
class WorkoutRecording;
}
class Secrets;
class Settings;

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
    using Timing = AccountTiming;
    // Asks the desktop to open an address in the default browser, and tells whether it could.
    using OpenUrl = ::OpenUrl;
    using PushResult = AccountUpload::PushResult;
    using Reply = AccountRequests::Reply;
    using Finish = AccountOperations::Finish;
    using Operation = AccountOperations::Operation;

    // The user-defaults key that keeps the signed-in user's e-mail address across launches.
    static inline const QString& emailKey = AccountTokens::emailKey;  // "accountEmail"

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
    // user; the start-up reload follows the keychain's answer, and a user that fails to load is tried again.
    AccountStore(std::optional<AccountConfig> config, Services services, Timing timing, QObject* parent = nullptr);
    ~AccountStore() override;

    State state() const override { return tokens_.state(); }
    QString email() const override { return tokens_.email(); }
    bool configured() const { return config_.has_value(); }
    // The keychain has not yet answered whether a sign-in is stored: signed out until it has.
    bool checkingKeyring() const { return tokens_.checkingKeyring(); }
    // The workout of the upload job being followed, if any.
    std::optional<QString> lastUploadWorkoutId() const override { return upload_.workoutId(); }
    const std::optional<account::APIUser>& user() const { return user_.user(); }
    const std::optional<account::APIJob>& job() const { return upload_.job(); }
    bool busy() const { return operations_.busy(); }
    QString status() const { return operations_.status(); }
    const std::optional<AccountConfig>& config() const { return config_; }

    bool hasUser() const { return user().has_value(); }
    bool stravaConnected() const { return user() && user()->strava.connected; }
    bool webhookConfigured() const { return user() && user()->webhook && user()->webhook->configured; }
    bool stravaFull() const { return user() && user()->strava.full.value_or(false); }
    bool stravaWaitlisted() const { return user() && user()->strava.waitlisted.value_or(false); }

    bool signingIn() const { return signIn_.signingIn(); }
    // A Strava connection waits for the browser's answer.
    bool connectingStrava() const { return strava_.connecting(); }
    // The upload job is still being polled.
    bool followingJob() const { return upload_.following(); }

    // Starts the sign-in in the browser and returns at once (`AccountSignIn`); the browser's answer comes back
    // through `receiveCallback`. Nothing at all without a configuration.
    Q_INVOKABLE void signIn() { signIn_.signIn(); }
    // Revokes and forgets the sign-in; the status reads "Signed out".
    Q_INVOKABLE void signOut();
    // Opens the identity provider's settings page in the browser; nothing without a configuration.
    Q_INVOKABLE void openLoginSettings() { signIn_.openSettings(); }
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

    void saveFtp(const recording::FtpEstimate& estimate) { user_.saveFtp(estimate); }
    Q_INVOKABLE void joinStravaWaitlist() { strava_.joinWaitlist(); }
    Q_INVOKABLE void connectStrava() { strava_.connectStrava(); }
    Q_INVOKABLE void disconnectStrava() { strava_.disconnectStrava(); }

    void loadTerritory(Done<std::optional<QByteArray>> done) override { endpoints_.loadTerritory(std::move(done)); }
    void saveTerritory(const QByteArray& board, Done<Unit> done) override {
        endpoints_.saveTerritory(board, std::move(done));
    }
    void sendUsage(const QByteArray& body, Done<Unit> done) override { endpoints_.sendUsage(body, std::move(done)); }
    void sendEquipmentReport(const QString& json) override { endpoints_.sendEquipmentReport(json); }
    void equipmentReports(Done<std::vector<account::EquipmentReportSummary>> done) override {
        endpoints_.equipmentReports(std::move(done));
    }
    void sendCrashReport(const QByteArray& body, Done<Unit> done) override {
        endpoints_.sendCrashReport(body, std::move(done));
    }

    // Uploads the finished workout and returns at once (`AccountUpload`).
    void push(const std::shared_ptr<recording::WorkoutRecording>& recording) { upload_.push(recording); }
    // Stops following the job and forgets it; `status` keeps its text.
    void forgetJob() { upload_.forgetJob(); }

    // One request to the account server (`AccountRequests`).
    void send(const QByteArray& method, const QString& path, std::optional<QByteArray> body, bool authorized,
              Reply done) {
        requests_.send(method, path, std::move(body), authorized, std::move(done));
    }
    // An operation the user started, shown on the status line (`AccountOperations`).
    void run(std::optional<QString> progress, Operation operation) {
        operations_.run(std::move(progress), std::move(operation));
    }
    // Loads the signed-in user into `user`.
    void loadUser(std::function<void(AccountResult<Unit>)> done) { user_.load(std::move(done)); }

    // The tokens (`AccountTokens`).
    void tokenRequest(const QMap<QString, QString>& fields, std::function<void(AccountResult<Unit>)> done) {
        tokens_.tokenRequest(fields, std::move(done));
    }
    void validAccessToken(std::function<void(AccountResult<QString>)> done) { tokens_.validAccessToken(std::move(done)); }
    void revokeRefreshToken() { tokens_.revokeRefreshToken(); }
    // Forgets every trace of the sign-in (keychain item, "accountEmail", tokens, user, job).
    void clearSession();
    static QByteArray form(const QMap<QString, QString>& fields) { return AccountTokens::form(fields); }
    QUrl providerUrl(const QString& path) const { return tokens_.providerUrl(path); }

signals:
    void userChanged();
    void jobChanged();
    void busyChanged();
    void statusTextChanged();

private:
    void takeCallback(const QUrl& url);
    // The identity provider refused to renew the sign-in: it is forgotten, and the status line says so.
    void signInRefused();

    const std::optional<AccountConfig> config_;
    Scheduler& scheduler_;
    const OpenUrl openUrl_;
    const Timing timing_;
    const AccountHttp http_;

    AccountTokens tokens_;
    AccountRequests requests_;
    AccountOperations operations_;
    AccountUser user_;
    AccountSignIn signIn_;
    StravaConnection strava_;
    AccountUpload upload_;
    FeatureEndpoints endpoints_;
};
