// Reads arbitrary bytes as JSON: the reader must refuse or accept without a crash, and what it accepts must
// hold together (positions inside the text, repeated-key search over the whole tree).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/strict_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = strict_json::read(text);
    if (!result.ok()) {
        if (result.error().position > size + 1) std::abort();
        return 0;
    }
    if (result.value().position > size) std::abort();
    (void)strict_json::repeated_key_anywhere(result.value());
    return 0;
}
