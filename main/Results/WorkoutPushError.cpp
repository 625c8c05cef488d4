/*
 * Puts a failed webhook push into words, for the user and for the session log.
 */
#include "Results/WorkoutPushError.hpp"

#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"

QString WorkoutPushError::description() const {
    if (const auto* refused = std::get_if<Rejected>(&kind)) {
        // The message goes in last, so a "%1" in the server's text stays as it is.
        return QStringLiteral("Webhook refused it (%1): %2").arg(refused->status).arg(refused->message);
    }
    if (const auto* transport = std::get_if<Transport>(&kind)) return transport->description;
    if (std::holds_alternative<TokenNeedsHttps>(kind)) return QStringLiteral("Push refused: a token needs an https endpoint");
    // `NotConfigured` is what remains here; a new kind needs its own branch above, or it would
    // show this text.
    return QStringLiteral("No push config — write ~/.config/pedalwick/push.json");
}

void logPushFailure(const WorkoutPushError& error) {
    appError("push", QStringLiteral("Push failed: ") + cleanOutsideText(error.description()));
}
