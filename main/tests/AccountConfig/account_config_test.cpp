// Where the account's addresses come from: environment over "account.json" over the built-in values, each
// value on its own, and only addresses a token may travel to.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <ostream>

#include "Account/AccountConfig.hpp"
#include "support/qt_printers.hpp"

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// AccountConfig and not in the unnamed one below. Without it a failed comparison would print raw
// bytes.
void PrintTo(const AccountConfig& config, std::ostream* out) {
    *out << '{' << config.authgearEndpoint.toString().toStdString() << ", \"" << config.clientID.toStdString() << "\", "
         << config.apiBase.toString().toStdString() << '}';
}

namespace {

// One row of the table: what the sources hold and what load() must make of it. An empty config
// means that load() must return nothing at all.
struct Case {
    const char* name;
    QList<QPair<QString, QString>> environment;
    QByteArray file;  // empty: no file
    std::optional<AccountConfig> config;
};

// Starts from an empty environment, so variables set on the machine running the tests cannot
// change a result. A variable with an empty value is still inserted, which is not the same as
// leaving it out.
QProcessEnvironment environmentOf(const QList<QPair<QString, QString>>& variables) {
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables) environment.insert(name, value);
    return environment;
}

const QString fileEndpoint = QStringLiteral("https://id.file.example");
const QString fileApi = QStringLiteral("https://api.file.example/base/");

// The rows fix these rules: a missing key or null falls through to the next source, while an empty
// text counts as set. A value of the wrong type discards the whole file, even its valid apiUrl. An
// address that cannot be used makes the result empty instead of falling back to a lower source:
// the empty PEDALWICK_API_URL gives nothing although the file holds a good apiUrl.
TEST(AccountConfig, EachValueComesFromTheFirstSourceThatHasIt) {
    const AccountConfig builtIn{QUrl(AccountConfig::builtInAuthgearEndpoint), AccountConfig::builtInClientID,
                                QUrl(AccountConfig::builtInAPIURL)};
    const QByteArray fullFile =
        R"({"authgearEndpoint":"https://id.file.example","clientId":"fileclient","apiUrl":"https://api.file.example/base/"})";
    // In the row with three sources the client id is "envclient" from the environment, the API
    // address comes from the file, and the endpoint, set in neither, is the built-in one.
    const Case cases[] = {
        {"nothing set: built-in values", {}, {}, builtIn},
        {"the file wins over the built-in values", {}, fullFile,
         AccountConfig{QUrl(fileEndpoint), "fileclient", QUrl(fileApi)}},
        {"the environment wins over the file",
         {{"PEDALWICK_AUTHGEAR_ENDPOINT", "https://id.env.example"}, {"PEDALWICK_AUTHGEAR_CLIENT_ID", "envclient"},
          {"PEDALWICK_API_URL", "https://api.env.example"}},
         fullFile, AccountConfig{QUrl("https://id.env.example"), "envclient", QUrl("https://api.env.example")}},
        {"a file with only apiUrl", {}, R"({"apiUrl":"https://api.file.example/base/"})",
         AccountConfig{builtIn.authgearEndpoint, builtIn.clientID, QUrl(fileApi)}},
        {"values from three sources", {{"PEDALWICK_AUTHGEAR_CLIENT_ID", "envclient"}},
         R"({"apiUrl":"https://api.file.example/base/"})",
         AccountConfig{builtIn.authgearEndpoint, "envclient", QUrl(fileApi)}},
        {"a number as clientId: the whole file is ignored", {},
         R"({"clientId":1234,"apiUrl":"https://api.file.example/base/"})", builtIn},
        {"a file that is not JSON is ignored", {}, "apiUrl = https://api.file.example", builtIn},
        {"null counts as absent", {}, R"({"apiUrl":null,"clientId":"fileclient"})",
         AccountConfig{builtIn.authgearEndpoint, "fileclient", builtIn.apiBase}},
        {"an empty API address in the environment: not configured", {{"PEDALWICK_API_URL", ""}}, fullFile, std::nullopt},
        {"an empty client id in the environment is kept", {{"PEDALWICK_AUTHGEAR_CLIENT_ID", ""}}, {},
         AccountConfig{builtIn.authgearEndpoint, "", builtIn.apiBase}},
        {"an endpoint that does not parse", {{"PEDALWICK_AUTHGEAR_ENDPOINT", "https://exa mple.com"}}, {}, std::nullopt},
        {"plain http to another computer", {{"PEDALWICK_API_URL", "http://api.example.com"}}, {}, std::nullopt},
        {"an address without a host", {{"PEDALWICK_AUTHGEAR_ENDPOINT", "https:///oauth"}}, {}, std::nullopt},
        {"another scheme", {}, R"({"apiUrl":"ftp://api.example.com"})", std::nullopt},
        {"plain http on loopback is for tests and development",
         {{"PEDALWICK_AUTHGEAR_ENDPOINT", "http://127.0.0.1:8123/"}, {"PEDALWICK_API_URL", "http://localhost:9000"}},
         {}, AccountConfig{QUrl("http://127.0.0.1:8123/"), builtIn.clientID, QUrl("http://localhost:9000")}},
        {"IPv6 loopback", {{"PEDALWICK_API_URL", "http://[::1]:9000/"}}, {},
         AccountConfig{builtIn.authgearEndpoint, builtIn.clientID, QUrl("http://[::1]:9000/")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so that no account.json of an earlier row is found by a later
        // one.
        QTemporaryDir folder;
        if (!c.file.isEmpty()) {
            QFile file(QDir(folder.path()).filePath("account.json"));
            // A failure here ends the whole test, not just this row. The file is closed at the end
            // of the block, so its content is on disk before load() reads it.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        // Two empty optionals compare equal, which is what the rows with std::nullopt rely on. A
        // mismatch does not stop the loop, and the trace names the row.
        EXPECT_EQ(AccountConfig::load(environmentOf(c.environment), folder.path()), c.config);
    }
}

// The table compares against the built-in values without judging them, so a mistyped one would
// pass there and is caught here.
TEST(AccountConfig, TheBuiltInValuesAreUsable) {
    EXPECT_TRUE(AccountConfig::usableAddress(QUrl(AccountConfig::builtInAuthgearEndpoint)));
    EXPECT_TRUE(AccountConfig::usableAddress(QUrl(AccountConfig::builtInAPIURL)));
    // The anchors make the pattern cover the whole id: 15 or 17 digits, or an upper-case letter,
    // would not match.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(AccountConfig::builtInClientID).hasMatch());
}

}  // namespace
