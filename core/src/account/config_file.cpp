/*
 * Reads three optional texts from a JSON object, all or nothing.
 */
#include "account/config_file.hpp"

#include "json/strict_reader.hpp"

namespace account {

std::optional<ConfigFile> read_config_file(std::string_view text) {
    const auto parsed = strict_json::read(text);
    if (!parsed || parsed->kind != strict_json::Kind::Object) return std::nullopt;
    ConfigFile out;
    // Returns false only for a member of the wrong kind; absent and null succeed and leave the
    // field empty.
    const auto take = [&](std::string_view key, std::optional<std::string>& field) {
        const strict_json::Value* v = parsed->find(key);
        if (v == nullptr || v->is_null()) return true;
        if (v->kind != strict_json::Kind::String) return false;
        field = v->string;
        return true;
    };
    // Stops at the first failing key; fields already taken are discarded with `out`.
    if (!take("authgearEndpoint", out.authgear_endpoint) || !take("clientId", out.client_id) ||
        !take("apiUrl", out.api_url)) {
        return std::nullopt;
    }
    return out;
}

}  // namespace account
