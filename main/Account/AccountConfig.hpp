#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <optional>

// Where the account lives: the identity provider (OAuth 2.0 and OpenID Connect) and the account API server.
// Each value comes from the environment, else from "account.json" in the configuration folder, else from the
// built-in value; the three may come from different sources. Read once, when the account store is made.
struct AccountConfig {
    QUrl authgearEndpoint;  // "oauth2/authorize", "oauth2/token", "oauth2/revoke" and "settings" go below it
    QString clientID;
    QUrl apiBase;  // "api/me" and the other request paths go below it

    static constexpr auto redirectScheme = "pedalwick";
    static constexpr auto redirectURI = "pedalwick://oauth-callback";
    static constexpr auto redirectHost = "oauth-callback";
    // The identity provider's scope that grants the account API, asked for beside "openid offline_access".
    static constexpr auto fullAccessScope = "https://authgear.com/scopes/full-access";
    static const QString builtInAuthgearEndpoint;
    static const QString builtInClientID;
    static const QString builtInAPIURL;

    static constexpr auto endpointVariable = "PEDALWICK_AUTHGEAR_ENDPOINT";
    static constexpr auto apiVariable = "PEDALWICK_API_URL";
    static constexpr auto clientVariable = "PEDALWICK_AUTHGEAR_CLIENT_ID";
    static constexpr auto fileName = "account.json";

    // The configuration in force, or none. The two addresses must be https with a host; plain http is taken
    // only for a loopback host (tests, development), so a token never crosses a network in the clear. Any
    // other address, or one that does not parse, leaves the account unconfigured. Never fails otherwise and
    // logs nothing.
    static std::optional<AccountConfig> load();
    static std::optional<AccountConfig> load(const QProcessEnvironment& environment, const QString& configFolder);

    // Whether `url` is an address the account may send tokens to (see `load`).
    static bool usableAddress(const QUrl& url);

    bool operator==(const AccountConfig&) const = default;
};
