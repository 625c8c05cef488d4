#pragma once
#include <QString>
#include <variant>

// Why a webhook push did not succeed. `Rejected` is the server's word (any answer that is not 2xx, or a
// redirect the client does not follow); `Transport` is the network's own failure, described as it comes.
struct WorkoutPushError {
    struct Rejected {
        int status = 0;
        QString message;  // the answer's JSON "message", or "no message"
    };
    struct NotConfigured {};
    struct Transport {
        QString description;
    };
    // A token was set for an endpoint it may not travel to (plain http to another machine): nothing was sent.
    struct TokenNeedsHttps {};
    std::variant<Rejected, NotConfigured, Transport, TokenNeedsHttps> kind;

    // The text the user sees: "Webhook refused it (401): bad token", "No push config — write ...", "Push
    // refused: a token needs an https endpoint", or the transport's own description.
    QString description() const;
};

// Where a failed push is reported in the session log ("Push failed: " + description, under "push"). The
// description may carry a server's message, so it is cleaned of line breaks and control characters first.
void logPushFailure(const WorkoutPushError& error);
