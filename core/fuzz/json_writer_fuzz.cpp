// Arbitrary bytes through the JSON writer: every string it writes is one valid JSON string holding the
// lossily decoded text, and every finite double it writes reads back as the same double.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "json/writer.hpp"
#include "logging/fault.hpp"
#include "text/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    json::Writer writer;
    writer.begin_array().value(bytes);
    for (std::size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
        double number = 0;
        std::memcpy(&number, data + at, sizeof number);
        writer.value(number);
    }
    writer.end_array();

    const auto parsed = nlohmann::json::parse(writer.text(), nullptr, false);
    PEDALWICK_INVARIANT(!parsed.is_discarded() && parsed.is_array(), "the writer made invalid JSON");
    PEDALWICK_INVARIANT(parsed[0].get<std::string>() == text::decode_utf8_lossy(bytes),
                        "the JSON string does not hold the decoded text");
    std::size_t index = 1;
    for (std::size_t at = 0; at + sizeof(double) <= size; at += sizeof(double), ++index) {
        double number = 0;
        std::memcpy(&number, data + at, sizeof number);
        if (!std::isfinite(number)) {
            PEDALWICK_INVARIANT(parsed[index].is_null(), "a non-finite number was not written as null");
            continue;
        }
        const double back = parsed[index].get<double>();
        PEDALWICK_INVARIANT(std::memcmp(&back, &number, sizeof number) == 0, "a number did not read back");
    }
    return 0;
}
