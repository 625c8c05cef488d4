/*
 * Wraps the account's usage upload as an uploader: success becomes an empty error, failure the
 * error's description.
 */
#include "Usage/UsageUploader.hpp"

#include "Account/AccountEndpoints.hpp"

Usage::Uploader usageUploader(AccountEndpoints& account) {
    return [&account](const QByteArray& body, Usage::Done done) {
        account.sendUsage(body, [done = std::move(done)](AccountResult<Unit> sent) {
            done(sent ? std::nullopt : std::optional<QString>(sent.error().description()));
        });
    };
}
