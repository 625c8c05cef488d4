/*
 * Reads token endpoint answers and single text claims out of a token, giving none on any refusal.
 * token_claim splits the token at its dots, passes the middle piece through decode_base64 and
 * parses the resulting bytes as JSON. decode_base64 rewrites its input into padded standard form
 * first, because the decoder it calls expects that.
 */
#include "account/token_answer.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "json/strict_reader.hpp"
#include "text/base64.hpp"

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


}  // namespace

std::optional<TokenResponse> read_token_response(std::string_view body) {
    const auto parsed = strict_json::read(body);
    if (!parsed || parsed->kind != Kind::Object) return std::nullopt;
    TokenResponse out;
    const Value* access = parsed->find("access_token");
    const Value* expires = parsed->find("expires_in");
    if (access == nullptr || access->kind != Kind::String) return std::nullopt;
    // The kind is tested before the number is read, and an infinite value is refused so that
    // expires_in stays finite.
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
    // `start` may equal the size: after the last dot of "a.b." the loop runs once more, finds an
    // empty piece and stops.
    while (start <= token.size()) {
        const std::size_t dot = token.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? token.size() : dot;
        // Empty pieces are not counted, so "a.b." yields two and is refused below.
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
    // Four digits carry three bytes; a single digit left over holds only 6 bits, less than one
    // byte, so no valid text has this length.
    if (text.size() % 4 == 1) return std::nullopt;
    // The URL-safe alphabet's two digits as the standard ones, and the padding put back.
    std::string standard(text);
    for (char& c : standard) {
        if (c == '-') c = '+';
        else if (c == '_') c = '/';
    }
    // The outer remainder turns 4 into 0: a length of 8 gets no padding, 7 gets one sign and 6
    // gets two.
    standard.append((4 - standard.size() % 4) % 4, '=');
    return text::decode_base64_padded(standard);
}

}  // namespace account
