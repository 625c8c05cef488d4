#include "account/token_answer.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "json/strict_reader.hpp"

namespace account {
namespace {

using strict_json::Kind;
using strict_json::Value;

// An optional text member: absent or null gives none; another kind fails.
bool optional_text(const Value& object, std::string_view key, std::optional<std::string>& out) {
    const Value* v = object.find(key);
    if (v == nullptr || v->is_null()) return true;
    if (v->kind != Kind::String) return false;
    out = v->string;
    return true;
}

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

}  // namespace

std::optional<TokenResponse> read_token_response(std::string_view body) {
    const auto parsed = strict_json::read(body);
    if (!parsed || parsed->kind != Kind::Object) return std::nullopt;
    TokenResponse out;
    const Value* access = parsed->find("access_token");
    const Value* expires = parsed->find("expires_in");
    if (access == nullptr || access->kind != Kind::String) return std::nullopt;
    if (expires == nullptr || !expires->is_number() || !std::isfinite(expires->number)) return std::nullopt;
    out.access_token = access->string;
    out.expires_in = expires->number;
    if (!optional_text(*parsed, "refresh_token", out.refresh_token)) return std::nullopt;
    if (!optional_text(*parsed, "id_token", out.id_token)) return std::nullopt;
    return out;
}

std::optional<std::string> token_claim(std::string_view name, std::string_view token) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= token.size()) {
        const std::size_t dot = token.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? token.size() : dot;
        if (end > start) pieces.push_back(token.substr(start, end - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (pieces.size() != 3) return std::nullopt;
    const auto payload = decode_base64(pieces[1]);
    if (!payload) return std::nullopt;
    const auto parsed = strict_json::read(*payload);
    if (!parsed || parsed->kind != Kind::Object) return std::nullopt;
    const Value* claim = parsed->find(name);
    if (claim == nullptr || claim->kind != Kind::String) return std::nullopt;
    return claim->string;
}

std::optional<std::string> decode_base64(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int value = sextet(c);
        if (value < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

}  // namespace account
