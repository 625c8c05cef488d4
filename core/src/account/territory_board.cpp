/*
 * Wraps board bytes as base64 in a JSON object for saving and unwraps them from an answer,
 * reporting envelope faults and base64 faults as different kinds.
 */
#include "account/territory_board.hpp"

#include "account/api_records.hpp"
#include "json/writer.hpp"
#include "text/base64.hpp"

namespace account {

std::string territory_board_body(std::string_view board) {
    json::Writer writer;
    writer.begin_object().key("board").value(text::encode_base64(board)).end_object();
    return std::move(writer).take();
}

Result<std::optional<std::string>, TerritoryBoardError> read_territory_board(std::string_view body) {
    auto envelope = read_territory_envelope(body);
    if (!envelope) return Err{TerritoryBoardError{TerritoryBoardError::Kind::Answer, std::move(envelope).error().description}};
    // Must come before the dereference below. A present but empty text is not this case and goes
    // on to the decoder.
    if (!envelope->board) return std::optional<std::string>{};
    auto bytes = text::decode_base64_padded(*envelope->board);
    if (!bytes) return Err{TerritoryBoardError{TerritoryBoardError::Kind::Board, "board is not base64"}};
    return std::optional<std::string>{std::move(*bytes)};
}

}  // namespace account
