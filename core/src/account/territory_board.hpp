#pragma once
// The territory board as the account server keeps it: the board's bytes as standard base64 text in the member
// "board" of a JSON object, {"board": "..."}; a missing or null "board" means no board was saved.
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace account {

// The body of a board save.
std::string territory_board_body(std::string_view board);

struct TerritoryBoardError {
    enum class Kind {
        Answer,  // the answer is not a territory answer; `description` says why
        Board,   // "board" is there but is not standard padded base64
    };
    Kind kind = Kind::Answer;
    std::string description;
};

// The saved board of a territory answer: none when none is saved, bytes (perhaps none of them) otherwise.
Result<std::optional<std::string>, TerritoryBoardError> read_territory_board(std::string_view body);

}  // namespace account
