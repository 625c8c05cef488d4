#include "Account/AccountUser.hpp"

#include "Account/AccountRequests.hpp"
#include "Account/AccountTexts.hpp"
#include "Account/AccountTokens.hpp"
#include "Account/AnswerReading.hpp"
#include "json/writer.hpp"

void AccountUser::load(std::function<void(AccountResult<Unit>)> done) {
    ask("GET", QStringLiteral("api/me"), std::nullopt, std::move(done));
}

void AccountUser::reloadAtStart() {
    load([this](AccountResult<Unit> loaded) {
        if (!loaded) operations_.setStatus(loaded.error().description());
    });
}

void AccountUser::reloadEvery(Scheduler& scheduler, double seconds) {
    hourlyReload_ = scheduler.every(seconds, [this] {
        if (tokens_.state() == AccountState::signedIn) load([](AccountResult<Unit>) {});
    });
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
    setUser(std::move(user));
}

void AccountUser::setUser(std::optional<account::APIUser> user) {
    if (user_ == user) return;
    user_ = std::move(user);
    emit userChanged();
}
