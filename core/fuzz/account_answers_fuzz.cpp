// Reads arbitrary bytes as every answer of the account server and the identity provider, as an id token and
// as "account.json": each reader must accept or refuse without a crash, and a refusal must say where.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "account/api_records.hpp"
#include "account/config_file.hpp"
#include "account/token_answer.hpp"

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
    return 0;
}
