/*
 * Draws random bytes from the kernel and turns them into the text values of one sign-in attempt.
 */
#include "Account/Pkce.hpp"

#include <QCryptographicHash>
#include <cerrno>
#include <sys/random.h>

namespace {
QString base64url(const QByteArray& bytes) {
    // Without padding, 32 bytes become 43 characters and 16 bytes become 22.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
}  // namespace

std::optional<QByteArray> secureRandomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        // getrandom may give fewer bytes than asked for, so each round requests only the rest,
        // behind what is already filled.
        const ssize_t got = ::getrandom(bytes.data() + filled, static_cast<size_t>(bytes.size() - filled), 0);
        if (got < 0) {
            // A signal interrupted the call before it gave any bytes: that is no failure, so ask
            // again.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        filled += got;
    }
    return bytes;
}

QString Pkce::challengeOf(const QString& verifier) {
    return base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

std::optional<Pkce> Pkce::make() {
    const auto verifierBytes = secureRandomBytes(32);
    const auto stateBytes = secureRandomBytes(16);
    if (!verifierBytes || !stateBytes) return std::nullopt;
    Pkce values;
    values.verifier = base64url(*verifierBytes);
    values.challenge = challengeOf(values.verifier);
    values.state = base64url(*stateBytes);
    return values;
}
