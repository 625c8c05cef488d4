// The account's FTP and its Strava connection: saving a test's FTP, the Strava waitlist, connecting Strava
// through the server's connect page in the browser (its answer comes back as an address of the application's
// scheme, like the sign-in's) and disconnecting it.
#include <QPointer>

#include "Account/AccountStore.hpp"
#include "Account/AccountTexts.hpp"
#include "Account/AnswerReading.hpp"
#include "Account/CallbackQuery.hpp"
#include "json/writer.hpp"

namespace {

QByteArray jsonBody(const std::function<void(json::Writer&)>& members) {
    json::Writer writer;
    writer.begin_object();
    members(writer);
    writer.end_object();
    return QByteArray::fromStdString(std::move(writer).take());
}

}  // namespace

void AccountStore::sendForUser(const QByteArray& method, const QString& path, QByteArray body, const QString& result,
                               Finish finish) {
    const quint64 session = session_;
    const quint64 asked = askForUser();
    send(method, path, std::move(body), true, [this, session, asked, result, finish](AccountResult<QByteArray> answer) {
        if (!answer) return finish(Err{answer.error()});
        auto user = account::read_user_envelope(answerBytes(*answer));
        if (!user) return finish(Err{unreadableAnswer(user.error().description)});
        userAnswered(asked, session, std::move(user).value());
        finish(result);
    });
}

void AccountStore::saveFtp(const recording::FtpEstimate& estimate) {
    const std::int32_t watts = estimate.ftp_watts;
    const char* test = estimate.test == plan::FtpTest::Ramp ? "ramp" : "twentyMinute";
    run(std::nullopt, [this, watts, test](Finish finish) {
        sendForUser("PUT", QStringLiteral("api/me/ftp"),
                    jsonBody([&](json::Writer& w) { w.key("watts").value(watts).key("test").value(test); }),
                    AccountTexts::ftpSaved(watts), std::move(finish));
    });
}

void AccountStore::joinStravaWaitlist() {
    run(AccountTexts::joiningWaitlist, [this](Finish finish) {
        sendForUser("POST", QStringLiteral("api/strava/waitlist"),
                    jsonBody([&](json::Writer& w) { w.key("email").value(email_.toStdString()); }),
                    AccountTexts::waitlistJoined, std::move(finish));
    });
}

void AccountStore::connectStrava() {
    // The browser tells nothing when its page is closed: pressing the key again ends the connection that
    // waits as cancelled and starts anew, as does the wait running out.
    endPendingConnect(Err{AccountError::cancelled()});
    run(AccountTexts::openingStrava, [this](Finish finish) {
        send("POST", QStringLiteral("api/strava/connect"), std::nullopt, true, [this, finish](AccountResult<QByteArray> answer) {
            auto address = answer ? account::read_connect_envelope(answerBytes(*answer))
                                  : Result<std::string, account::RecordError>(Err{account::RecordError{}});
            if (!answer || !address) {
                // The views show the server's Strava state even after a failure.
                const AccountError error = answer ? unreadableAnswer(address.error().description) : answer.error();
                return loadUser([finish, error](AccountResult<Unit>) { finish(Err{error}); });
            }
            const QUrl page(QString::fromStdString(*address), QUrl::StrictMode);
            // A page from a server is opened only where nobody on the way can change it.
            if (!page.isValid() || page.isRelative() || !AccountConfig::usableAddress(page)) {
                return finish(Err{AccountError::message(AccountTexts::badConnectUrl)});
            }
            if (!openUrl_) return finish(Err{AccountError::message(AccountTexts::signInWindowFailed)});
            endPendingConnect(Err{AccountError::cancelled()});  // a connection started meanwhile gives way
            const quint64 attempt = ++connectAttempt_;
            pendingConnect_ = PendingConnect{finish, scheduler_.after(timing_.signInWaitSeconds, [this] {
                                                 endPendingConnect(Err{AccountError::cancelled()});
                                             })};
            openUrl_(page, [self = QPointer<AccountStore>(this), attempt](bool opened) {
                // The desktop found no browser: nobody will answer this connection.
                if (self && !opened && self->connectAttempt_ == attempt) {
                    self->endPendingConnect(Err{AccountError::message(AccountTexts::signInWindowFailed)});
                }
            });
        });
    });
}

void AccountStore::endPendingConnect(AccountResult<QString> outcome) {
    if (!pendingConnect_) return;
    const Finish finish = std::move(pendingConnect_->finish);
    pendingConnect_.reset();
    finish(std::move(outcome));
}

void AccountStore::completeConnect(const QUrl& callback) {
    if (!pendingConnect_) return;  // an answer nobody waits for: dropped
    const Finish finish = std::move(pendingConnect_->finish);
    pendingConnect_.reset();
    const QString word = firstQueryValue(callback, QStringLiteral("status")).value_or(QStringLiteral("error"));
    loadUser([finish, word](AccountResult<Unit> loaded) {
        if (!loaded) return finish(Err{loaded.error()});
        finish(AccountTexts::stravaOutcome(word));
    });
}

void AccountStore::disconnectStrava() {
    run(AccountTexts::disconnectingStrava, [this](Finish finish) {
        send("DELETE", QStringLiteral("api/strava"), std::nullopt, true, [this, finish](AccountResult<QByteArray> answer) {
            if (!answer) return finish(Err{answer.error()});
            loadUser([finish](AccountResult<Unit> loaded) {
                if (!loaded) return finish(Err{loaded.error()});
                finish(AccountTexts::stravaDisconnected);
            });
        });
    });
}
