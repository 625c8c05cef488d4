/*
 * Keeps the status line and the busy flag and signals only real changes of either. `run` sets
 * both, starts the operation and hands it a callback that stores the final text and then clears
 * the flag.
 */
#include "Account/AccountOperations.hpp"

#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"

void AccountOperations::run(std::optional<QString> progress, Operation operation) {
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
            // setStatus logs at info level and skips a text already shown; this entry marks the
            // failure as an error even then.
            appError("account", cleanOutsideText(text));
        }
        // Cleared last, so a listener to busyChanged already finds the final status.
        setBusy(false);
    });
}

void AccountOperations::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged();
}

void AccountOperations::setStatus(const QString& status) {
    if (status_ == status) return;
    status_ = status;
    // The text may carry a server's message: it is cleaned before it reaches the log.
    if (!status.isEmpty()) appInfo("account", cleanOutsideText(status));
    emit statusTextChanged();
}
