/*
 * Pins the strict base64 codec and the reader and writer that carry a saved board as base64 in a
 * JSON "board" field. Reading ends in one of three ways: no board, a board of zero or more bytes,
 * or an error whose kind tells an unusable answer from a board text that is not base64. The last
 * test joins writer and reader to show that the bytes survive the round trip.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "account/territory_board.hpp"
#include "text/base64.hpp"

namespace {

using Kind = account::TerritoryBoardError::Kind;

TEST(Base64, EncodesWithPaddingAndDecodesOnlyThatForm) {
    // The last row passes its length because the bytes include a zero, at which a string built
    // from the bare literal would end.
    const struct {
        std::string bytes;
        const char* text;
    } pairs[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {std::string("\xff\xfe\x00\x3e\x3f", 5), "//4APj8="},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.text);
        EXPECT_EQ(text::encode_base64(p.bytes), p.text);
        EXPECT_EQ(text::decode_base64_padded(p.text), p.bytes);
    }
    const char* refused[] = {
        "Zg",          // no padding
        "Zm9",         // a length that is not a multiple of four
        "Zm9v\n",      // a line break
        "Zm9v Zm9v",   // a space
        "Zm-v",        // the URL-safe alphabet
        "Z===",        // more padding than a group can have
        "Zg==Zm9v",    // padding in the middle
        "=Zm9",        // padding first
        "Zm9\xc3\xa9", // a byte outside ASCII
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(text::decode_base64_padded(text), std::nullopt);
    }
}

// A null or absent board means that there is none, while "" is a board of zero bytes; the two must
// stay distinct. "AAEC/w==" decodes to the four bytes 00 01 02 FF.
TEST(SavedTerritoryBoard, AnswersGiveNoBoardEmptyBytesOrTheBoard) {
    const struct {
        const char* body;
        std::optional<std::string> board;
    } read[] = {
        {R"({"board":null})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"board":""})", std::string()},
        {R"({"board":"AAEC/w==","updatedAt":"2026-01-01"})", std::string("\x00\x01\x02\xff", 4)},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.body);
        const auto board = account::read_territory_board(c.body);
        ASSERT_TRUE(board) << board.error().description;
        EXPECT_EQ(*board, c.board);
    }

    // Kind::Answer covers JSON of the wrong shape, Kind::Board a text that fails to decode. The \n
    // in the first row is a JSON escape inside a raw literal, so the decoder meets a real line
    // break.
    const struct {
        const char* body;
        Kind kind;
        const char* fault;
    } refused[] = {
        {R"({"board":"AAEC\n/w=="})", Kind::Board, "board is not base64"},
        {R"({"board":"AAEC*w=="})", Kind::Board, "board is not base64"},
        {R"({"board":"AAE"})", Kind::Board, "board is not base64"},
        {R"({"board":12})", Kind::Answer, "board is not a text"},
        {R"(["AAEC"])", Kind::Answer, "the answer is not a JSON object"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.body);
        const auto board = account::read_territory_board(c.body);
        ASSERT_FALSE(board);
        EXPECT_EQ(board.error().kind, c.kind);
        EXPECT_EQ(board.error().description, c.fault);
    }
}

TEST(SavedTerritoryBoard, ASavedBoardReadsBackAsTheSameBytes) {
    EXPECT_EQ(account::territory_board_body(""), R"({"board":""})");
    // Zero bytes at both ends would reveal a board cut off at a terminator. Seven bytes make two
    // full groups and one byte over, hence the "==" in the body.
    const std::string board("\x00\x10\x83\x7f\xfe\xff\x00", 7);
    const std::string body = account::territory_board_body(board);
    EXPECT_EQ(body, R"({"board":"ABCDf/7/AA=="})");
    const auto back = account::read_territory_board(body);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, board);
}

}  // namespace
