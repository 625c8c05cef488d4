#pragma once
// Reads a message in the protocol-buffers wire encoding field by field, without a schema. Any fault ends the
// iteration for good: a varint that runs past the end or is longer than 10 bytes, a length that runs past the
// end, or a wire type other than 0, 1, 2 and 5.
#include <cstdint>
#include <optional>
#include <span>

namespace zwift {

enum class WireType : std::uint8_t { Varint = 0, Fixed64 = 1, LengthDelimited = 2, Fixed32 = 5 };

struct Field {
    std::uint64_t number = 0;
    WireType wire_type = WireType::Varint;
    std::uint64_t varint = 0;                  // the value of a Varint field
    std::span<const std::uint8_t> bytes;       // the payload of a LengthDelimited field
};

class Fields {
public:
    explicit Fields(std::span<const std::uint8_t> message) noexcept : rest_(message) {}

    // The next field; nothing at the end of the message or once a fault was met.
    std::optional<Field> next() noexcept;
    bool failed() const noexcept { return failed_; }

private:
    std::optional<std::uint64_t> varint() noexcept;
    bool skip(std::uint64_t count) noexcept;

    std::span<const std::uint8_t> rest_;
    bool failed_ = false;
};

}  // namespace zwift
