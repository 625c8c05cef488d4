/*
 * Walks a protocol-buffers message from the front, with rest_ holding the bytes not yet read.
 * next() decodes a key, then reads or skips the payload its wire type calls for; a fault sets
 * failed_, which stops later calls. Fixed-width fields report only number and type. The bytes of a
 * field are a view into the message, which must outlive it.
 */
#include "zwift/protobuf_fields.hpp"

namespace zwift {

// Seven bits per byte, lowest group first: AC 02 gives 0x2C + (2 << 7) = 300. On failure rest_ is
// unchanged.
std::optional<std::uint64_t> Fields::varint() noexcept {
    constexpr std::size_t MAX_BYTES = 10;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < MAX_BYTES && i < rest_.size(); ++i) {
        const std::uint8_t byte = rest_[i];
        value |= std::uint64_t{byte & 0x7FU} << (7 * i);  // unsigned: bits beyond 64 fall off
        if ((byte & 0x80) == 0) {
            rest_ = rest_.subspan(i + 1);
            return value;
        }
    }
    return std::nullopt;  // ran past the end, or the 10th byte still announced another
}

bool Fields::skip(std::uint64_t count) noexcept {
    // Compared in 64 bits, before the cast could narrow the count.
    if (count > rest_.size()) return false;
    rest_ = rest_.subspan(static_cast<std::size_t>(count));
    return true;
}

std::optional<Field> Fields::next() noexcept {
    if (failed_ || rest_.empty()) return std::nullopt;
    const auto key = varint();
    if (!key) {
        failed_ = true;
        return std::nullopt;
    }
    Field field;
    // The low three bits are the wire type: key 0x12 means field 2, length-delimited.
    field.number = *key >> 3;
    bool ok = true;
    switch (*key & 0x07) {
        case 0: {
            field.wire_type = WireType::Varint;
            const auto value = varint();
            ok = value.has_value();
            if (ok) field.varint = *value;
            break;
        }
        case 1:
            field.wire_type = WireType::Fixed64;
            ok = skip(8);
            break;
        case 2: {
            field.wire_type = WireType::LengthDelimited;
            const auto length = varint();
            // Must hold before first(), which requires a count within the span.
            ok = length && *length <= rest_.size();
            if (ok) {
                field.bytes = rest_.first(static_cast<std::size_t>(*length));
                ok = skip(*length);
            }
            break;
        }
        case 5:
            field.wire_type = WireType::Fixed32;
            ok = skip(4);
            break;
        default:
            ok = false;  // the group markers 3 and 4, and the unassigned 6 and 7
    }
    if (!ok) {
        failed_ = true;
        return std::nullopt;
    }
    return field;
}

}  // namespace zwift
