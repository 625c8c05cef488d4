#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The proof values of one sign-in attempt (PKCE "S256"), each base64url text without padding: the verifier
// from 32 secure random bytes, its SHA-256 challenge, and the state value from 16 more.
struct Pkce {
    QString verifier;
    QString challenge;
    QString state;

    // Fresh values from the kernel's random source; none when it cannot give secure bytes (the sign-in then
    // stops rather than go on with weaker ones).
    static std::optional<Pkce> make();
    // The challenge of `verifier`: base64url of the SHA-256 of its UTF-8 text.
    static QString challengeOf(const QString& verifier);
};

// `count` bytes from getrandom(2), blocking until the kernel's pool is ready; none on any failure.
std::optional<QByteArray> secureRandomBytes(int count);
