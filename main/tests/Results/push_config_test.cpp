// Where the webhook configuration comes from: the environment over "push.json", each read afresh.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Results/PushConfig.hpp"
#include "Results/WorkoutPushClient.hpp"
#include "support/qt_printers.hpp"

namespace {

// One row of the table below. An empty optional leaves the variable unset or the file unwritten,
// which differs from an empty text; in expected it means that load returns no configuration.
struct Case {
    const char* name;
    std::optional<QString> envEndpoint;
    std::optional<QString> envToken;
    std::optional<QByteArray> file;
    std::optional<PushConfig> expected;
};

TEST(PushConfigLoad, TheEnvironmentWinsOverTheFileWhenItHoldsAnAddress) {
    // The extra key checks that unknown members do not spoil the file.
    const QByteArray fileWithToken = R"({"endpoint":"https://file.example/hook","token":"file-token","extra":1})";
    const PushConfig fromFile{QUrl("https://file.example/hook"), "file-token"};
    // Endpoint and token are taken from the same source and never mixed. With an empty endpoint in
    // the environment, "env-token" is passed over and the result is "file-token"; with a good one
    // but no token, the token is empty. In the file, a null or absent token counts as empty, while
    // a token of the wrong type, such as 7, rejects the whole file.
    const Case cases[] = {
        {"env with token", "https://env.example/in", "env-token", fileWithToken,
         PushConfig{QUrl("https://env.example/in"), "env-token"}},
        {"env without token ignores the file's token", "https://env.example/in", std::nullopt, fileWithToken,
         PushConfig{QUrl("https://env.example/in"), ""}},
        {"empty env endpoint falls back to the file", "", "env-token", fileWithToken, fromFile},
        {"env endpoint not an address falls back to the file", "http://[broken", std::nullopt, fileWithToken, fromFile},
        {"file with null token", std::nullopt, std::nullopt, R"({"endpoint":"https://f.example","token":null})",
         PushConfig{QUrl("https://f.example"), ""}},
        {"file without token", std::nullopt, std::nullopt, R"({"endpoint":"https://f.example"})",
         PushConfig{QUrl("https://f.example"), ""}},
        {"file endpoint a number", std::nullopt, std::nullopt, R"({"endpoint":42})", std::nullopt},
        {"file endpoint empty", std::nullopt, std::nullopt, R"({"endpoint":""})", std::nullopt},
        {"file without endpoint", std::nullopt, std::nullopt, R"({"token":"t"})", std::nullopt},
        {"file not JSON", std::nullopt, std::nullopt, "endpoint=https://f.example", std::nullopt},
        {"file an array", std::nullopt, std::nullopt, R"(["https://f.example"])", std::nullopt},
        {"file token a number", std::nullopt, std::nullopt, R"({"endpoint":"https://f.example","token":7})",
         std::nullopt},
        {"nothing at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new folder and an environment built from nothing, so neither an earlier
        // row's file nor the variables of the test process can affect it.
        QTemporaryDir folder;
        QProcessEnvironment environment;
        if (c.envEndpoint) environment.insert("PEDALWICK_PUSH_ENDPOINT", *c.envEndpoint);
        if (c.envToken) environment.insert("PEDALWICK_PUSH_TOKEN", *c.envToken);
        if (c.file) {
            // The file object ends with this block, which closes it and flushes its contents
            // before load reads them.
            QFile file(QDir(folder.path()).filePath("push.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.file);
        }
        const auto loaded = PushConfig::load(environment, folder.path());
        // Stopping on a mismatch is what allows c.expected to be dereferenced below, where only
        // the loaded value is tested.
        ASSERT_EQ(loaded.has_value(), c.expected.has_value());
        if (loaded) {
            EXPECT_EQ(loaded->endpoint, c.expected->endpoint);
            EXPECT_EQ(loaded->token, c.expected->token);
        }
    }
}

TEST(PushConfigLoad, ReadsTheFileAgainOnEveryCall) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("push.json");
    // A missing file gives no configuration. If load remembered that answer, the last check would
    // fail, since folder and environment stay the same.
    EXPECT_FALSE(PushConfig::load({}, folder.path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"endpoint":"https://f.example/a"})");
    // Closing writes out the buffered text; the file object is still alive when load runs.
    file.close();
    EXPECT_EQ(PushConfig::load({}, folder.path())->endpoint, QUrl("https://f.example/a"));
}

TEST(PushConfigToken, TravelsOnlyOverHttpsOrToThisMachine) {
    const struct {
        const char* endpoint;
        const char* token;
        bool mayTravel;
    } cases[] = {
        {"https://hooks.example.com/pedalwick", "t", true},
        {"HTTPS://hooks.example.com/pedalwick", "t", true},
        {"http://127.0.0.1:8080/hook", "t", true},
        {"http://127.45.6.7/hook", "t", true},
        {"http://[::1]:9000/hook", "t", true},
        {"http://localhost/hook", "t", true},
        {"http://LocalHost:80/hook", "t", true},
        {"http://hooks.example.com/pedalwick", "t", false},
        {"http://192.168.1.20/hook", "t", false},
        {"http://128.0.0.1/hook", "t", false},
        {"http://localhost.example.com/hook", "t", false},
        {"http://127.0.0.1.example.com/hook", "t", false},
        {"ftp://127.0.0.1/hook", "t", false},
        {"http://hooks.example.com/pedalwick", "", true},  // no token: any endpoint
        {"ftp://files.example.com/hook", "", true},
    };
    for (const auto& c : cases) {
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ((PushConfig{QUrl(QString::fromLatin1(c.endpoint)), QString::fromLatin1(c.token)}.tokenMayTravel()),
                  c.mayTravel)
            << c.endpoint << " token \"" << c.token << '"';
    }
}

TEST(PushTexts, SuccessNamesTheHostOrTheWholeAddress) {
    // Port, path and query are left out of the message.
    EXPECT_EQ(WorkoutPushClient::successText(QUrl("https://hooks.example.com:8443/in?x=1")),
              QStringLiteral("Sent to hooks.example.com"));
    // "hook" parses as a relative path with no host, so the text falls back to the address itself.
    EXPECT_EQ(WorkoutPushClient::successText(QUrl("hook")), QStringLiteral("Sent to hook"));
    EXPECT_EQ(WorkoutPushError{WorkoutPushError::NotConfigured{}}.description(),
              QStringLiteral("No push config — write ~/.config/pedalwick/push.json"));
}

}  // namespace
