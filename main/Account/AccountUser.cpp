#include "Account/AccountUser.hpp"

#include <algorithm>

#include "Account/AccountRequests.hpp"
#include "Account/AccountTexts.hpp"
#include "Account/AccountTokens.hpp"
#include "Account/AnswerReading.hpp"
#include "json/writer.hpp"

AccountUser::AccountUser(AccountRequests& requests, const AccountTokens& tokens, AccountOperations& operations,
                         Scheduler& scheduler, const AccountTiming& timing)
    : requests_(requests), tokens_(tokens), operations_(operations), scheduler_(scheduler), timing_(timing) {
    // Once anything else shows on the status line, the failure is no longer there to withdraw.
    connect(&operations_, &AccountOperations::statusTextChanged, this, [this] {
        if (operations_.status() != failureShown_) failureShown_.clear();
    });
}

void AccountUser::load(std::function<void(AccountResult<Unit>)> done) {
    ask("GET", QStringLiteral("api/me"), std::nullopt, [this, done = std::move(done)](AccountResult<Unit> loaded) {
        if (!loaded) loadFailed(loaded.error());
        done(loaded);
    });
}

void AccountUser::reloadAtStart() {
    load([this](AccountResult<Unit> loaded) {
        if (!loaded) operations_.setStatus(loaded.error().description());
    });
}

void AccountUser::reloadEvery(double seconds) {
    hourlyReload_ = scheduler_.every(seconds, [this] {
        if (tokens_.state() == AccountState::signedIn) load([](AccountResult<Unit>) {});
    });
}

void AccountUser::loadFailed(const AccountError& error) {
    if (user_ || tokens_.state() != AccountState::signedIn || retry_.active()) return;
    if (retryPause_ == 0.0) {
        retryPause_ = timing_.userRetryFirstSeconds;
        failureShown_ = error.description();
    } else {
        retryPause_ = std::min(2.0 * retryPause_, timing_.userRetryLongestSeconds);
    }
    retry_ = scheduler_.after(retryPause_, [this] { retryNow(); });
}

void AccountUser::retryNow() {
    retry_.cancel();
    if (user_ || tokens_.state() != AccountState::signedIn) return stopRetrying();
    // A try that fails again says nothing: the status keeps what the first failure said.
    load([](AccountResult<Unit>) {});
}

void AccountUser::requestSucceeded() {
    // The way to the server is open again; a load in flight is not waited on, it answers for itself.
    if (retry_.active()) retryNow();
}

void AccountUser::stopRetrying() {
    retry_.cancel();
    retryPause_ = 0.0;
    failureShown_.clear();
}

void AccountUser::forget() {
    stopRetrying();
    setUser(std::nullopt);
}

void AccountUser::sendForUser(const QByteArray& method, const QString& path,
                              const std::function<void(json::Writer&)>& members, const QString& result,
                              AccountOperations::Finish finish) {
    json::Writer writer;
    writer.begin_object();
    members(writer);
    writer.end_object();
    ask(method, path, QByteArray::fromStdString(std::move(writer).take()), [result, finish](AccountResult<Unit> answer) {
        if (!answer) return finish(Err{answer.error()});
        finish(result);
    });
}

void AccountUser::saveFtp(const recording::FtpEstimate& estimate) {
    const std::int32_t watts = estimate.ftp_watts;
    const char* test = estimate.test == plan::FtpTest::Ramp ? "ramp" : "twentyMinute";
    operations_.run(std::nullopt, [this, watts, test](AccountOperations::Finish finish) {
        sendForUser(
            "PUT", QStringLiteral("api/me/ftp"), [&](json::Writer& w) { w.key("watts").value(watts).key("test").value(test); },
            AccountTexts::ftpSaved(watts), std::move(finish));
    });
}

void AccountUser::ask(const QByteArray& method, const QString& path, std::optional<QByteArray> body,
                      std::function<void(AccountResult<Unit>)> done) {
    const quint64 session = tokens_.session();
    const quint64 asked = ++usersAsked_;
    requests_.send(method, path, std::move(body), true, [this, session, asked, done](AccountResult<QByteArray> answer) {
        if (!answer) return done(Err{answer.error()});
        auto user = account::read_user_envelope(answerBytes(*answer));
        if (!user) return done(Err{unreadableAnswer(user.error().description)});
        answered(asked, session, std::move(user).value());
        done(Unit{});
    });
}

void AccountUser::answered(quint64 asked, quint64 session, account::APIUser user) {
    // A user loaded for a sign-in that has since ended is not shown, nor one older than the user shown: an
    // answer that took longer would otherwise undo what a later request changed (a saved FTP).
    if (session != tokens_.session() || asked < userShownFrom_) return;
    userShownFrom_ = asked;
    // The failure the status line still shows is over once a user has loaded.
    if (!failureShown_.isEmpty() && operations_.status() == failureShown_) operations_.setStatus(QString());
    stopRetrying();
    setUser(std::move(user));
}

void AccountUser::setUser(std::optional<account::APIUser> user) {
    if (user_ == user) return;
    user_ = std::move(user);
    emit userChanged();
}
