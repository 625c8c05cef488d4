#pragma once
// "account.json" in the configuration folder: where the identity provider and the account server are.
#include <optional>
#include <string>
#include <string_view>

namespace account {

struct ConfigFile {
    std::optional<std::string> authgear_endpoint;  // "authgearEndpoint"
    std::optional<std::string> client_id;          // "clientId"
    std::optional<std::string> api_url;            // "apiUrl"
    bool operator==(const ConfigFile&) const = default;
};

// The file's values. Other keys are ignored and null counts as absent; a text that is not a JSON object, or
// any of the three keys holding something other than text, gives none: then nothing of the file is used.
std::optional<ConfigFile> read_config_file(std::string_view text);

}  // namespace account
