#pragma once
// Why a measurement packet was rejected: it is shorter than its flags promise.
#include <cstdint>
#include <string>
#include <string_view>

namespace decode {

struct DecodeError {
    enum class Kind { Truncated };

    Kind kind = Kind::Truncated;
    std::string_view field;  // the name of the field the flags promised (always a static text)
    std::uint32_t needed = 0;  // the packet length that field requires: the offset just past it
    std::uint32_t len = 0;     // the packet's actual length

    static DecodeError truncated(std::string_view field, std::uint32_t needed, std::uint32_t len) {
        return DecodeError{Kind::Truncated, field, needed, len};
    }

    // "heart rate needs 3 bytes but the packet has 2"
    std::string message() const;

    bool operator==(const DecodeError&) const = default;
};

}  // namespace decode
