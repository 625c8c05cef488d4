#pragma once
// The one bounds-checked little-endian reader under every measurement decoder. It walks a packet field by
// field; the first field that does not fit is remembered as a Truncated error (later reads then do nothing
// and give 0), so a decoder reads its fields in order and checks for a failure once at the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "decode/decode_error.hpp"

namespace decode {

class PacketReader {
public:
    explicit PacketReader(std::span<const std::uint8_t> packet) noexcept : packet_(packet) {}

    std::uint8_t u8(std::string_view field) noexcept { return static_cast<std::uint8_t>(take(1, field)); }
    std::uint16_t u16(std::string_view field) noexcept { return static_cast<std::uint16_t>(take(2, field)); }
    std::uint32_t u24(std::string_view field) noexcept { return take(3, field); }
    std::uint32_t u32(std::string_view field) noexcept { return take(4, field); }
    std::int16_t s16(std::string_view field) noexcept { return static_cast<std::int16_t>(u16(field)); }

    // Fails unless `width` bytes from the current offset are in the packet; reads and advances nothing.
    void require(std::size_t width, std::string_view field) noexcept {
        if (!error_ && !fits(width)) fail(width, field);
    }
    // Tests that `width` bytes fit, then steps over them.
    void skip_checked(std::size_t width, std::string_view field) noexcept {
        require(width, field);
        if (!error_) pos_ += width;
    }
    // Steps over `width` bytes without a test: a later read reports the shortfall.
    void skip(std::size_t width) noexcept { pos_ += width; }

    // True when the next `width` bytes are in the packet (no failure either way).
    bool has(std::size_t width) const noexcept { return fits(width); }

    bool failed() const noexcept { return error_.has_value(); }
    const DecodeError& error() const noexcept { return *error_; }

private:
    bool fits(std::size_t width) const noexcept {
        return pos_ <= packet_.size() && width <= packet_.size() - pos_;
    }

    std::uint32_t take(std::size_t width, std::string_view field) noexcept {
        require(width, field);
        if (error_) return 0;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value |= std::uint32_t{packet_[pos_ + i]} << (8 * i);
        pos_ += width;
        return value;
    }

    void fail(std::size_t width, std::string_view field) noexcept {
        error_ = DecodeError::truncated(field, saturated(pos_ + width), saturated(packet_.size()));
    }

    static std::uint32_t saturated(std::size_t n) noexcept {
        return static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
    }

    std::span<const std::uint8_t> packet_;
    std::size_t pos_ = 0;
    std::optional<DecodeError> error_;
};

}  // namespace decode
