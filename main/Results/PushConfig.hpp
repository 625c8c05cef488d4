#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <optional>

// Where a finished workout goes when nobody is signed in: a webhook the user sets up, either through the
// environment ("PEDALWICK_PUSH_ENDPOINT", "PEDALWICK_PUSH_TOKEN") or through "push.json" in the configuration
// folder. The environment wins whenever it holds a usable address.
struct PushConfig {
    QUrl endpoint;
    QString token;  // empty: no Authorization header

    // The configuration in force, read afresh on every call; none when neither source gives a usable address.
    // Loading never fails towards the caller and logs nothing.
    static std::optional<PushConfig> load();
    static std::optional<PushConfig> load(const QProcessEnvironment& environment, const QString& configFolder);

    // The configuration that "push.json" holds: an object with a text "endpoint" and an optional text (or
    // null) "token"; other keys are ignored.
    static std::optional<PushConfig> fromFileText(const QByteArray& text);

    // A token travels only where nobody on the way can read it: to an https endpoint, or over http to this
    // machine (127.0.0.0/8, ::1, "localhost"). Without a token any endpoint will do.
    bool tokenMayTravel() const;

    bool operator==(const PushConfig&) const = default;
};
