/*
 * Obtains access tokens by exchanging a sign-in's grant or stored refresh token in form-encoded
 * POST requests. loadKeyring settles the state first, and actions given to whenReady are held
 * until keyringAnswered. tokenRequest and validAccessToken both go through askForTokens, which
 * stores what a good answer brings before it reports, so their callbacks find the tokens in place.
 * The session number links requests to answers: forget raises it, and an answer carrying an older
 * number stores nothing. The hooks tell the owner that a sign-in must end, while forget clears
 * what is held here.
 */
#include "Account/AccountTokens.hpp"

#include <QPointer>

#include "Account/AccountTexts.hpp"
#include "Support/AppLog.hpp"
#include "Support/Clock.hpp"
#include "Support/OutsideText.hpp"
#include "Support/Settings.hpp"
#include "account/token_answer.hpp"

namespace {
const QByteArray formType = QByteArrayLiteral("application/x-www-form-urlencoded");
}

AccountTokens::AccountTokens(const std::optional<AccountConfig>& config, Secrets& secrets, Settings& settings,
                             const Clock& clock, const AccountHttp& http, double expiryMarginSeconds, Hooks hooks)
    : config_(config),
      settings_(settings),
      clock_(clock),
      http_(http),
      expiryMarginSeconds_(expiryMarginSeconds),
      hooks_(std::move(hooks)),
      refreshToken_(secrets) {
    // Assigned directly instead of through setEmail, since nothing can be connected to
    // statusChanged while the constructor runs.
    email_ = settings_.text(emailKey).value_or(QString());
}

void AccountTokens::loadKeyring() {
    // Without a configuration the state stays notConfigured and checkingKeyring_ stays false, so
    // whenReady runs its actions at once.
    if (!config_) return;
    state_ = AccountState::signedOut;
    // Must be set before the load: the answer may arrive inside that call, and setting the flag
    // afterwards would leave the account checking for good.
    checkingKeyring_ = true;
    // The keychain may answer after this object is gone; the QPointer is null by then and the
    // answer is ignored.
    refreshToken_.load([self = QPointer<AccountTokens>(this)] {
        if (self) self->keyringAnswered();
    });
}

void AccountTokens::keyringAnswered() {
    checkingKeyring_ = false;
    state_ = refreshToken_.token() ? AccountState::signedIn : AccountState::signedOut;
    emit statusChanged();
    if (state_ == AccountState::signedIn) hooks_.signedInAtLaunch();
    // The list is emptied before the loop, so an action that calls whenReady again cannot change
    // the vector being walked. The flag is already down, so such a call runs its action directly.
    for (const auto& action : std::exchange(whenReady_, {})) action();
}

void AccountTokens::whenReady(std::function<void()> action) {
    if (checkingKeyring_) {
        whenReady_.push_back(std::move(action));
    } else {
        action();
    }
}

void AccountTokens::setState(AccountState state) {
    if (state_ == state) return;
    state_ = state;
    emit statusChanged();
}

void AccountTokens::setEmail(const QString& email) {
    if (email_ == email) return;
    email_ = email;
    emit statusChanged();
}

// QMap iterates in key order, so the pairs come out sorted by key: token "a+b" and client_id "x"
// give "client_id=x&token=a%2Bb". No fields give an empty body.
QByteArray AccountTokens::form(const QMap<QString, QString>& fields) {
    QByteArray out;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (!out.isEmpty()) out += '&';
        // Everything but the unreserved characters is encoded, "+" among them, so no server reads it as a blank.
        out += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return out;
}

QUrl AccountTokens::providerUrl(const QString& path) const {
    return config_ ? appendPath(config_->authgearEndpoint, path) : QUrl();
}

// Each path through the answer calls done once. A failure leaves the held tokens untouched; what
// it means for the sign-in is left to the caller.
void AccountTokens::askForTokens(const QMap<QString, QString>& fields,
                                 std::function<void(Result<Unit, TokenFailure>)> done) {
    using Why = TokenFailure::Why;
    HttpRequest request{"POST", providerUrl(QStringLiteral("oauth2/token")), {{"Content-Type", formType}}, form(fields)};
    const quint64 session = session_;
    http_.send(std::move(request), [this, session, done](HttpOutcome outcome) {
        if (!outcome) return done(Err{TokenFailure{Why::Transport, outcome.error().description}});
        const QByteArray& body = outcome->body;
        // Only 400 and 401 say the grant (the code, the refresh token) or the client is no good; any other
        // status, or an answer that cannot be read, says nothing about it.
        if (outcome->status == 400 || outcome->status == 401) {
            return done(Err{TokenFailure{Why::Refused, AccountTexts::tokenRefused}});
        }
        if (outcome->status != 200) {
            return done(Err{TokenFailure{Why::Answered, AccountTexts::providerAnswered(outcome->status)}});
        }
        const auto answer =
            account::read_token_response(std::string_view(body.constData(), static_cast<size_t>(body.size())));
        if (!answer) return done(Err{TokenFailure{Why::Answered, AccountTexts::providerAnswerUnreadable}});
        // The sign-in was forgotten while the answer travelled: keeping its tokens would bring it back.
        if (session != session_) return done(Err{TokenFailure{Why::Ended, AccountTexts::signInNeeded}});
        accessToken_ = QString::fromStdString(answer->access_token);
        // Counted on the monotonic clock, so a change of the system time does not move it. An
        // answer at 1000 s with a lifetime of 1800 s and a margin of 60 s expires at 2740 s. A
        // lifetime shorter than the margin is already over here, so the next validAccessToken
        // refreshes again.
        accessExpiry_ = clock_.monotonicSeconds() + answer->expires_in - expiryMarginSeconds_;
        // An answer without a refresh token leaves the stored one in use.
        if (answer->refresh_token) refreshToken_.write(QString::fromStdString(*answer->refresh_token));
        if (answer->id_token) {
            if (const auto email = account::token_claim("email", *answer->id_token)) {
                setEmail(QString::fromStdString(*email));
                settings_.set(emailKey, email_);
            }
        }
        done(Unit{});
    });
}

// Translates the failure for callers outside the class. A refusal here does not call
// signInRefused; that happens only when a refresh is refused.
void AccountTokens::tokenRequest(const QMap<QString, QString>& fields, std::function<void(AccountResult<Unit>)> done) {
    if (!config_) return done(Err{AccountError::message(AccountTexts::notConfigured)});
    askForTokens(fields, [done](Result<Unit, TokenFailure> answer) {
        if (answer) return done(Unit{});
        switch (answer.error().why) {
        case TokenFailure::Why::Transport: return done(Err{AccountError::transport(answer.error().text)});
        case TokenFailure::Why::Refused: return done(Err{AccountError::refused(AccountTexts::tokenRefused)});
        case TokenFailure::Why::Answered: return done(Err{AccountError::message(AccountTexts::tokenRefused)});
        case TokenFailure::Why::Ended: return done(Err{AccountError::message(AccountTexts::signInNeeded)});
        }
    });
}

void AccountTokens::validAccessToken(std::function<void(AccountResult<QString>)> done) {
    if (accessToken_ && accessExpiry_ > clock_.monotonicSeconds()) return done(*accessToken_);
    // A missing configuration counts as no stored sign-in, which is also why config_ can be
    // dereferenced further down.
    const auto refresh = config_ ? refreshToken_.token() : std::nullopt;
    if (!refresh) {
        // The hook runs before the caller is answered, so the caller's callback already sees the
        // sign-in ended.
        hooks_.clearSession();
        return done(Err{AccountError::message(AccountTexts::signInNeeded)});
    }
    // The caller that starts the refresh queues as well, because finishRefresh answers only those
    // in this list.
    refreshWaiters_.push_back(std::move(done));
    if (refreshing_) return;  // the refresh in flight answers this caller too
    refreshing_ = true;
    const quint64 session = session_;
    askForTokens({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                  {QStringLiteral("refresh_token"), *refresh},
                  {QStringLiteral("client_id"), config_->clientID}},
                 [this, session](Result<Unit, TokenFailure> refreshed) {
                     using Why = TokenFailure::Why;
                     // askForTokens compares sessions only after a readable 200. The number is
                     // compared again here so that a late refusal of a forgotten sign-in does not
                     // end the one that followed it.
                     if (session != session_ || (!refreshed && refreshed.error().why == Why::Ended)) {
                         finishRefresh(Err{AccountError::message(AccountTexts::signInNeeded)});
                     } else if (!refreshed && refreshed.error().why == Why::Refused) {
                         hooks_.signInRefused();
                         finishRefresh(Err{AccountError::message(AccountTexts::signInExpired)});
                     } else if (!refreshed || !accessToken_) {
                         // Not a refusal: the refresh token and the sign-in stay, the next request tries again.
                         // The log says what happened on the way, never that the sign-in was refused.
                         appWarn("account", QStringLiteral("Renewing the sign-in failed: ") +
                                                cleanOutsideText(refreshed ? QString() : refreshed.error().text));
                         finishRefresh(Err{AccountError::transport(AccountTexts::stillSignedIn)});
                     } else {
                         finishRefresh(*accessToken_);
                     }
                 });
}

void AccountTokens::finishRefresh(AccountResult<QString> outcome) {
    // The flag and the list are reset before the waiters run, since a waiter may call
    // validAccessToken again and start a new refresh. Three callers waiting on one request all get
    // the same outcome.
    refreshing_ = false;
    auto waiters = std::exchange(refreshWaiters_, {});
    for (const auto& waiter : waiters) waiter(outcome);
}

void AccountTokens::dropAccessToken(const std::optional<QString>& token) {
    // A late refusal of token A leaves a newer token B in place. The expiry can stay as it is,
    // because validAccessToken checks for a token first.
    if (accessToken_ == token) accessToken_.reset();
}

// Has to be called before forget, which drops the token read here.
void AccountTokens::revokeRefreshToken() {
    if (!config_) return;
    const auto refresh = refreshToken_.token();
    if (!refresh) return;
    HttpRequest request{"POST",
                        providerUrl(QStringLiteral("oauth2/revoke")),
                        {{"Content-Type", formType}},
                        form({{QStringLiteral("token"), *refresh}, {QStringLiteral("client_id"), config_->clientID}})};
    http_.send(std::move(request), [](HttpOutcome) {});  // the answer, and any failure, changes nothing
}

void AccountTokens::forget() {
    // Waiters of a refresh in flight are not answered here; when its answer arrives, the changed
    // number gives them signInNeeded.
    ++session_;
    refreshToken_.forget();
    settings_.remove(emailKey);
    accessToken_.reset();
    accessExpiry_ = -std::numeric_limits<double>::infinity();
}
