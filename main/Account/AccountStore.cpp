#include "Account/AccountStore.hpp"

#include <QPointer>

#include "Account/AccountTexts.hpp"
#include "Account/AnswerReading.hpp"
#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"
#include "Support/Settings.hpp"

const QString AccountStore::emailKey = QStringLiteral("accountEmail");

AccountStore::AccountStore(std::optional<AccountConfig> config, Services services, Timing timing, QObject* parent)
    : AccountStatus(parent),
      config_(std::move(config)),
      settings_(services.settings),
      scheduler_(services.scheduler),
      clock_(services.clock),
      http_(services.http),
      openUrl_(std::move(services.openUrl)),
      timing_(timing),
      refreshToken_(services.secrets),
      pushResult_(std::move(services.pushResult)) {
    email_ = settings_.text(emailKey).value_or(QString());
    if (config_) {
        state_ = State::signedOut;
        checkingKeyring_ = true;
        // The keychain may answer at once, or only after the user unlocked it.
        refreshToken_.load([self = QPointer<AccountStore>(this)] {
            if (self) self->keyringAnswered();
        });
    }
    hourlyReload_ = scheduler_.every(timing_.userReloadSeconds, [this] {
        if (state_ == State::signedIn) loadUser([](AccountResult<Unit>) {});
    });
}

void AccountStore::keyringAnswered() {
    checkingKeyring_ = false;
    state_ = refreshToken_.token() ? State::signedIn : State::signedOut;
    emit statusChanged();
    if (state_ == State::signedIn) scheduler_.post([this] { reloadAtStart(); });
    for (const auto& action : std::exchange(whenReady_, {})) action();
}

void AccountStore::whenReady(std::function<void()> action) {
    if (checkingKeyring_) {
        whenReady_.push_back(std::move(action));
    } else {
        action();
    }
}

AccountStore::~AccountStore() = default;

std::optional<QString> AccountStore::lastUploadWorkoutId() const {
    if (!job_) return std::nullopt;
    return QString::fromStdString(job_->workout_id);
}

void AccountStore::reloadAtStart() {
    loadUser([this](AccountResult<Unit> loaded) {
        if (!loaded) setStatus(loaded.error().description());
    });
}

void AccountStore::run(std::optional<QString> progress, Operation operation) {
    if (progress) setStatus(*progress);
    setBusy(true);
    operation([this](AccountResult<QString> outcome) {
        if (outcome) {
            setStatus(*outcome);
        } else if (outcome.error().kind == AccountError::Kind::Cancelled) {
            setStatus(QString());
        } else {
            const QString text = outcome.error().description();
            setStatus(text);
            appError("account", cleanOutsideText(text));
        }
        setBusy(false);
    });
}

void AccountStore::deleteAccount() {
    run(AccountTexts::deleting, [this](Finish finish) {
        send("DELETE", QStringLiteral("api/me"), std::nullopt, true, [this, finish](AccountResult<QByteArray> answer) {
            if (!answer) return finish(Err{answer.error()});
            revokeRefreshToken();
            clearSession();
            finish(AccountTexts::deleted);
        });
    });
}

void AccountStore::loadUser(std::function<void(AccountResult<Unit>)> done) {
    const quint64 session = session_;
    const quint64 asked = askForUser();
    send("GET", QStringLiteral("api/me"), std::nullopt, true, [this, session, asked, done](AccountResult<QByteArray> answer) {
        if (!answer) return done(Err{answer.error()});
        const QByteArray& body = *answer;
        auto user = account::read_user_envelope(answerBytes(body));
        if (!user) return done(Err{unreadableAnswer(user.error().description)});
        userAnswered(asked, session, std::move(user).value());
        done(Unit{});
    });
}

void AccountStore::userAnswered(quint64 asked, quint64 session, account::APIUser user) {
    // A user loaded for a sign-in that has since ended is not shown, nor one older than the user shown: an
    // answer that took longer would otherwise undo what a later request changed (a saved FTP).
    if (session != session_ || asked < userShownFrom_) return;
    userShownFrom_ = asked;
    setUser(std::move(user));
}

void AccountStore::setState(State state) {
    if (state_ == state) return;
    state_ = state;
    emit statusChanged();
}

void AccountStore::setEmail(const QString& email) {
    if (email_ == email) return;
    email_ = email;
    emit statusChanged();
}

void AccountStore::setUser(std::optional<account::APIUser> user) {
    if (user_ == user) return;
    user_ = std::move(user);
    emit userChanged();
}

void AccountStore::setJob(std::optional<account::APIJob> job) {
    if (job_ == job) return;
    job_ = std::move(job);
    emit jobChanged();
}

void AccountStore::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged();
}

void AccountStore::setStatus(const QString& status) {
    if (status_ == status) return;
    status_ = status;
    // The text may carry a server's message: it is cleaned before it reaches the log.
    if (!status.isEmpty()) appInfo("account", cleanOutsideText(status));
    emit statusTextChanged();
}
