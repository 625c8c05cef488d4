// Outside bytes (advertised names, Device Information values) through the lossy decoder and the text edits:
// the results must always be well-formed UTF-8 and decoding must leave well-formed text unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/characters.hpp"
#include "text/utf8.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool well_formed(std::string_view s) { return text::decode_utf8_lossy(s) == s; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string decoded = text::decode_utf8_lossy(bytes);
    require(well_formed(decoded));
    require(text::decode_utf8_scalars(bytes).size() <= size);

    const std::string no_controls = text::drop_controls(bytes);
    require(well_formed(no_controls));
    for (char32_t c : text::decode_utf8_scalars(no_controls)) require(!text::is_control(c));

    const std::string trimmed = text::trim_white_space(bytes);
    require(well_formed(trimmed));
    require(trimmed.size() <= decoded.size());

    const std::size_t limit = size == 0 ? 0 : data[0] % 80;
    const std::string cut = text::truncate_scalars(bytes, limit);
    require(well_formed(cut));
    require(text::decode_utf8_scalars(cut).size() <= limit);

    for (const auto& word : text::split_white_space(bytes)) require(!word.empty() && well_formed(word));
    return 0;
}
