/*
 * Picks the three account settings independently and yields a configuration only when both
 * addresses pass the same check. The plain load supplies the process environment and the
 * application's folder to the other load, which reads the file once and then chooses and tests
 * each address. A file that cannot be opened counts as one without values, so it is no failure by
 * itself.
 */
#include "Account/AccountConfig.hpp"

#include <QDir>
#include <QFile>

#include "Support/AppPaths.hpp"
#include "Support/Http.hpp"
#include "account/config_file.hpp"

// QStringLiteral needs a literal, so the build has to define these three macros as quoted strings.
const QString AccountConfig::builtInAuthgearEndpoint = QStringLiteral(PEDALWICK_AUTHGEAR_ENDPOINT);
const QString AccountConfig::builtInClientID = QStringLiteral(PEDALWICK_AUTHGEAR_CLIENT_ID);
const QString AccountConfig::builtInAPIURL = QStringLiteral(PEDALWICK_API_URL);

namespace {

std::optional<account::ConfigFile> readFile(const QString& configFolder) {
    QFile file(QDir(configFolder).filePath(QString::fromLatin1(AccountConfig::fileName)));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = file.readAll();
    // The view borrows the bytes of `text`, which therefore has to stay alive until the call
    // returns.
    return account::read_config_file(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

// The first present of: the environment variable (empty text counts), the file's value, the built-in value.
QString choose(const QProcessEnvironment& environment, const char* variable,
               const std::optional<std::string>& fileValue, const QString& builtIn) {
    // Presence is tested, not content: an endpoint variable set to empty text hides the file's
    // address, is then refused by usableUrl and so leaves the account unconfigured.
    if (environment.contains(QString::fromLatin1(variable))) return environment.value(QString::fromLatin1(variable));
    if (fileValue) return QString::fromStdString(*fileValue);
    return builtIn;
}

std::optional<QUrl> usableUrl(const QString& text) {
    // Strict mode rejects a malformed address, where Qt's default mode would try to repair it.
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || !AccountConfig::usableAddress(url)) return std::nullopt;
    return url;
}

}  // namespace

std::optional<AccountConfig> AccountConfig::load() {
    return load(QProcessEnvironment::systemEnvironment(), AppPaths::config());
}

std::optional<AccountConfig> AccountConfig::load(const QProcessEnvironment& environment, const QString& configFolder) {
    const auto file = readFile(configFolder).value_or(account::ConfigFile{});
    const auto endpoint = usableUrl(choose(environment, endpointVariable, file.authgear_endpoint, builtInAuthgearEndpoint));
    if (!endpoint) return std::nullopt;
    const auto api = usableUrl(choose(environment, apiVariable, file.api_url, builtInAPIURL));
    if (!api) return std::nullopt;
    // The client ID is passed on unchecked and may be empty.
    return AccountConfig{*endpoint, choose(environment, clientVariable, file.client_id, builtInClientID), *api};
}

bool AccountConfig::usableAddress(const QUrl& url) {
    return !url.host().isEmpty() && tokenMayTravelTo(url);
}
