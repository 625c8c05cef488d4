// Reads arbitrary bytes as every answer of the account server and the identity provider, as an id token, as
// "account.json" and as base64: each reader must accept or refuse without a crash, and a refusal must say where.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "account/api_records.hpp"
#include "account/config_file.hpp"
#include "account/territory_board.hpp"
#include "account/token_answer.hpp"
#include "text/base64.hpp"

namespace {

template <typename R>
void check(const R& result) {
    if (!result.ok() && result.error().description.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(account::read_user_envelope(text));
    check(account::read_job_envelope(text));
    check(account::read_job_poll(text));
    check(account::read_connect_envelope(text));
    check(account::read_territory_envelope(text));
    check(account::read_equipment_reports_envelope(text));
    (void)account::read_error_message(text);
    (void)account::read_token_response(text);
    (void)account::read_config_file(text);
    (void)account::token_claim("email", text);
    if (const auto decoded = account::decode_base64(text); decoded && decoded->size() > size) std::abort();
    if (const auto board = account::read_territory_board(text); !board.ok() && board.error().description.empty()) {
        std::abort();
    }
    // Base64 bytes, written again and read back, are the same bytes.
    if (const auto bytes = text::decode_base64_padded(text)) {
        if (text::decode_base64_padded(text::encode_base64(*bytes)) != bytes) std::abort();
    }
    return 0;
}
