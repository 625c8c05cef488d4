/*
 * Checks how the answer to a token request is decoded, how one text claim is taken from a token's
 * payload, and how the lenient base64 decoder treats its input. That decoder accepts both
 * alphabets, with or without padding. Refusals of a token answer show as a failed result, while
 * the claim and base64 functions return nullopt.
 */
#include <gtest/gtest.h>

#include "account/token_answer.hpp"

namespace {

// A token whose middle piece is `payload` in base64url without padding.
std::string token_with(const std::string& payload_base64url) { return "eyJhbGciOiJub25lIn0." + payload_base64url + ".c2ln"; }

// Only access_token and expires_in are required. A null refresh_token reads as absent, but one of
// the wrong type refuses the whole answer. The lifetime may be fractional, as 30.5 is, yet a
// number in quotes is not accepted.
TEST(AccountToken, TokenAnswersNeedAnAccessTokenAndAnExpiry) {
    const auto full = account::read_token_response(
        R"({"access_token":"a","refresh_token":"r","id_token":"i","expires_in":3600,"token_type":"Bearer"})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->access_token, "a");
    EXPECT_EQ(full->refresh_token, "r");
    EXPECT_EQ(full->id_token, "i");
    EXPECT_EQ(full->expires_in, 3600.0);

    const auto bare = account::read_token_response(R"({"access_token":"a","expires_in":30.5,"refresh_token":null})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->refresh_token, std::nullopt);
    EXPECT_EQ(bare->expires_in, 30.5);

    for (const char* refused : {R"({"expires_in":3600})", R"({"access_token":"a"})",
                                R"({"access_token":"a","expires_in":"3600"})",
                                R"({"access_token":1,"expires_in":3600})",
                                R"({"access_token":"a","expires_in":3600,"refresh_token":5})", "<html>", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(account::read_token_response(refused));
    }
}

// The payload is the second of three pieces, counted after empty ones are dropped: "a..X.c" yields
// a, X and c, so X is read. The 23 characters of the first payload need one "=" to reach a
// multiple of four. A payload that is not base64 or not JSON, and a claim that is absent or not
// text, give nullopt.
TEST(AccountToken, TheEmailClaimIsReadWithoutCheckingTheSignature) {
    const struct {
        std::string token;
        std::optional<std::string> email;
    } cases[] = {
        {token_with("eyJlbWFpbCI6ImFAYi5jIn0"), "a@b.c"},        // {"email":"a@b.c"}, one "=" to append
        {token_with("eyJlbWFpbCI6ImFiQGIuY28ifQ"), "ab@b.co"},     // two "=" to append
        {token_with("eyJlbWFpbCI6ImFiY0BiLmNvIn0="), "abc@b.co"},  // padding already there
        {token_with("eyJlbWFpbCI6Ij8_fkBiLmMifQ"), "??~@b.c"},      // the URL-safe alphabet
        {token_with("eyJlbWFpbCI6Inh-fn5AYi5jIn0"), "x~~~@b.c"},
        {"eyJhbGciOiJub25lIn0.eyJlbWFpbCI6ImFAYi5jIn0", std::nullopt},        // two pieces
        {"a..eyJlbWFpbCI6ImFAYi5jIn0.c", "a@b.c"},                             // empty pieces are dropped
        {token_with("bm90IGpzb24"), std::nullopt},                             // "not json"
        {token_with("eyJlbWFpbCI6NDJ9"), std::nullopt},                        // {"email":42}
        {token_with("eyJzdWIiOiJ4In0"), std::nullopt},                         // no email
        {token_with("***"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(account::token_claim("email", c.token), c.email);
    }
}

TEST(AccountToken, Base64DecodesBothAlphabets) {
    EXPECT_EQ(account::decode_base64("UFdUMQ=="), "PWT1");
    EXPECT_EQ(account::decode_base64("UFdUMQ"), "PWT1");
    // Three characters carry 18 bits, enough for two bytes; "-_" and "+/" stand for the same
    // values in the two alphabets.
    EXPECT_EQ(account::decode_base64("-_8"), std::string("\xFB\xFF", 2));
    EXPECT_EQ(account::decode_base64("+/8"), std::string("\xFB\xFF", 2));
    // Empty input is a valid encoding of no bytes, whereas a lone "A" has only six bits and cannot
    // fill one byte.
    EXPECT_EQ(account::decode_base64(""), "");
    EXPECT_EQ(account::decode_base64("A"), std::nullopt);
    EXPECT_EQ(account::decode_base64("UF dU"), std::nullopt);
}

}  // namespace
