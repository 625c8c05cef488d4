/*
 * Finds the webhook address and token, first in the environment and then in the configuration
 * file. Both sources pass their address through `usableUrl`, so a configuration that was loaded
 * has an endpoint that parses and is not empty. Nothing is cached between calls.
 */
#include "Results/PushConfig.hpp"

#include <QDir>
#include <QFile>

#include "Support/AppPaths.hpp"
#include "Support/Http.hpp"
#include "json/strict_reader.hpp"

namespace {

constexpr auto endpointVariable = "PEDALWICK_PUSH_ENDPOINT";
constexpr auto tokenVariable = "PEDALWICK_PUSH_TOKEN";
constexpr auto fileName = "push.json";

// An address is usable when it parses and is not empty (an empty text parses to an empty URL).
std::optional<QUrl> usableUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.isEmpty()) return std::nullopt;
    return url;
}

}  // namespace

std::optional<PushConfig> PushConfig::load() {
    return load(QProcessEnvironment::systemEnvironment(), AppPaths::config());
}

// Address and token come from the same source. When the environment's address is unusable its
// token is ignored too, and the file supplies both. An unset token variable gives an empty token.
std::optional<PushConfig> PushConfig::load(const QProcessEnvironment& environment, const QString& configFolder) {
    if (environment.contains(endpointVariable)) {
        if (const auto url = usableUrl(environment.value(endpointVariable))) {
            return PushConfig{*url, environment.value(tokenVariable)};
        }
    }
    QFile file(QDir(configFolder).filePath(fileName));
    // A missing file and one that cannot be opened both count as no configuration.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return fromFileText(file.readAll());
}

bool PushConfig::tokenMayTravel() const { return token.isEmpty() || tokenMayTravelTo(endpoint); }

std::optional<PushConfig> PushConfig::fromFileText(const QByteArray& text) {
    // The view borrows the bytes of `text` without copying them, and `text` outlives the read.
    const auto document = strict_json::read(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    if (!document || document->kind != strict_json::Kind::Object) return std::nullopt;
    const strict_json::Value* endpoint = document->find("endpoint");
    if (endpoint == nullptr || endpoint->kind != strict_json::Kind::String) return std::nullopt;
    const auto url = usableUrl(QString::fromStdString(endpoint->string));
    if (!url) return std::nullopt;
    QString token;
    const strict_json::Value* tokenValue = document->find("token");
    // A missing or null token leaves the text empty, which means no Authorization header. A number
    // such as 12 rejects the whole file, so the push does not go out without the token the file
    // tried to set.
    if (tokenValue != nullptr && tokenValue->kind == strict_json::Kind::String) {
        token = QString::fromStdString(tokenValue->string);
    } else if (tokenValue != nullptr && !tokenValue->is_null()) {
        return std::nullopt;  // a token of another kind is not a configuration the user meant
    }
    return PushConfig{*url, token};
}
