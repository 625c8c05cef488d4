#include "Account/StravaConnection.hpp"

#include <QPointer>

#include "Account/AccountConfig.hpp"
#include "Account/AccountRequests.hpp"
#include "Account/AccountTexts.hpp"
#include "Account/AccountTokens.hpp"
#include "Account/AccountUser.hpp"
#include "Account/AnswerReading.hpp"
#include "Account/CallbackQuery.hpp"
#include "json/writer.hpp"

using Finish = AccountOperations::Finish;

void StravaConnection::joinWaitlist() {
    parts_.operations.run(AccountTexts::joiningWaitlist, [this](Finish finish) {
        parts_.user.sendForUser(
            "POST", QStringLiteral("api/strava/waitlist"),
            [&](json::Writer& w) { w.key("email").value(parts_.tokens.email().toStdString()); },
            AccountTexts::waitlistJoined, std::move(finish));
    });
}

void StravaConnection::connectStrava() {
    // The browser tells nothing when its page is closed: pressing the key again ends the connection that
    // waits as cancelled and starts anew, as does the wait running out.
    end(Err{AccountError::cancelled()});
    parts_.operations.run(AccountTexts::openingStrava, [this](Finish finish) {
        parts_.requests.send("POST", QStringLiteral("api/strava/connect"), std::nullopt, true, [this, finish](AccountResult<QByteArray> answer) {
            auto address = answer ? account::read_connect_envelope(answerBytes(*answer))
                                  : Result<std::string, account::RecordError>(Err{account::RecordError{}});
            if (!answer || !address) {
                // The views show the server's Strava state even after a failure.
                const AccountError error = answer ? unreadableAnswer(address.error().description) : answer.error();
                return parts_.user.load([finish, error](AccountResult<Unit>) { finish(Err{error}); });
            }
            const QUrl page(QString::fromStdString(*address), QUrl::StrictMode);
            // A page from a server is opened only where nobody on the way can change it.
            if (!page.isValid() || page.isRelative() || !AccountConfig::usableAddress(page)) {
                return finish(Err{AccountError::message(AccountTexts::badConnectUrl)});
            }
            if (!openUrl_) return finish(Err{AccountError::message(AccountTexts::signInWindowFailed)});
            end(Err{AccountError::cancelled()});  // a connection started meanwhile gives way
            const quint64 attempt = ++attempt_;
            pending_ = Pending{finish, scheduler_.after(timing_.signInWaitSeconds, [this] {
                                   end(Err{AccountError::cancelled()});
                               })};
            openUrl_(page, [self = QPointer<StravaConnection>(this), attempt](bool opened) {
                // The desktop found no browser: nobody will answer this connection.
                if (self && !opened && self->attempt_ == attempt) {
                    self->end(Err{AccountError::message(AccountTexts::signInWindowFailed)});
                }
            });
        });
    });
}

void StravaConnection::end(AccountResult<QString> outcome) {
    if (!pending_) return;
    const Finish finish = std::move(pending_->finish);
    pending_.reset();
    finish(std::move(outcome));
}

void StravaConnection::answer(const QUrl& callback) {
    if (!pending_) return;  // an answer nobody waits for: dropped
    const Finish finish = std::move(pending_->finish);
    pending_.reset();
    const QString word = firstQueryValue(callback, QStringLiteral("status")).value_or(QStringLiteral("error"));
    parts_.user.load([finish, word](AccountResult<Unit> loaded) {
        if (!loaded) return finish(Err{loaded.error()});
        finish(AccountTexts::stravaOutcome(word));
    });
}

void StravaConnection::disconnectStrava() {
    parts_.operations.run(AccountTexts::disconnectingStrava, [this](Finish finish) {
        parts_.requests.send("DELETE", QStringLiteral("api/strava"), std::nullopt, true, [this, finish](AccountResult<QByteArray> answer) {
            if (!answer) return finish(Err{answer.error()});
            parts_.user.load([finish](AccountResult<Unit> loaded) {
                if (!loaded) return finish(Err{loaded.error()});
                finish(AccountTexts::stravaDisconnected);
            });
        });
    });
}
