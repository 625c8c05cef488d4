#pragma once
// What the identity provider's token endpoint answers, and the one claim the application reads from an id
// token. Nothing here checks a signature: the claim only names the account on screen.
#include <optional>
#include <string>
#include <string_view>

namespace account {

struct TokenResponse {
    std::string access_token;
    std::optional<std::string> refresh_token;
    std::optional<std::string> id_token;
    double expires_in = 0.0;  // seconds; an integer JSON number is accepted
};

// The answer body as a token response: an object with a text "access_token" and a finite number "expires_in";
// "refresh_token" and "id_token" are texts when present (null counts as absent). None otherwise.
std::optional<TokenResponse> read_token_response(std::string_view body);

// The text claim `name` of a JSON Web Token (three non-empty dot-separated pieces, the middle one base64url
// JSON); none when the token has another shape, the piece does not decode or the claim is not a text.
std::optional<std::string> token_claim(std::string_view name, std::string_view token);

// Standard base64 with or without padding, or its URL-safe alphabet ("-" and "_"); none on any other byte.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace account
