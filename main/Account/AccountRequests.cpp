/*
 * Sends account requests and turns each outcome into a body or an error text. `send` starts a
 * first attempt in `sendOnce`, which checks the configuration, waits for the keychain if needed,
 * obtains a token for authorised calls and passes the request to `deliver`. A refused token leads
 * back into `sendOnce` with `retried` set.
 */
#include "Account/AccountRequests.hpp"

#include "Account/AccountHttp.hpp"
#include "Account/AccountTexts.hpp"
#include "Account/AccountTokens.hpp"

void AccountRequests::send(const QByteArray& method, const QString& path, std::optional<QByteArray> body,
                           bool authorized, Reply done) {
    sendOnce(method, path, std::move(body), authorized, false, std::move(done));
}

void AccountRequests::sendOnce(const QByteArray& method, const QString& path, std::optional<QByteArray> body,
                               bool authorized, bool retried, Reply done) {
    if (!config_) return done(Err{AccountError::message(AccountTexts::notConfigured)});
    // Whether a sign-in is stored is known only once the keychain answered.
    if (tokens_.checkingKeyring()) {
        // Method and path arrive as references, so they are captured by value to outlast the
        // caller. The call starts again from the top once the wait is over.
        return tokens_.whenReady([this, method, path, body = std::move(body), authorized, retried, done = std::move(done)] {
            sendOnce(method, path, body, authorized, retried, done);
        });
    }
    // The body is copied, not moved, because a repeat after a 401 needs it again.
    HttpRequest request{method, appendPath(config_->apiBase, path), {}, body};
    if (body) request.headers.emplaceBack("Content-Type", "application/json");

    auto deliver = [this, method, path, body, authorized, retried, done](HttpRequest request, std::optional<QString> token) {
        http_.send(std::move(request), [=, this](HttpOutcome outcome) {
            if (!outcome) return done(Err{AccountError::transport(outcome.error().description)});
            const HttpAnswer& answer = *outcome;
            // `retried` limits this to one repeat: a second 401 falls through and is reported as a
            // failure. Requests without a token are not repeated, as a fresh token would change
            // nothing.
            if (answer.status == 401 && authorized && !retried) {
                // Only the token the server refused is dropped: another caller may have refreshed it meanwhile.
                tokens_.dropAccessToken(token);
                return sendOnce(method, path, body, authorized, true, done);
            }
            if (answer.successful()) {
                if (succeeded_) succeeded_();
                return done(answer.body);
            }
            // The server's own message is preferred; without one the text is made from the status
            // code.
            const auto message = answerMessage(answer.body);
            done(Err{AccountError::message(message ? *message : AccountTexts::serverAnswered(answer.status))});
        });
    };

    if (!authorized) return deliver(std::move(request), std::nullopt);
    // The lambda is mutable so that it can add the header to its own request and then move it on.
    // If no token can be had, nothing is sent and the token's error goes to the caller.
    tokens_.validAccessToken([request = std::move(request), deliver, done](AccountResult<QString> token) mutable {
        if (!token) return done(Err{token.error()});
        request.headers.emplaceBack("Authorization", "Bearer " + token->toUtf8());
        deliver(std::move(request), *token);
    });
}
