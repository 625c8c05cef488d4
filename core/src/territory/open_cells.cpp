/*
 * Finds where open stretches begin and end in a range of cells, testing eight at a time and
 * finishing the remainder singly. Both grids are compared as words, giving a mask with the top bit
 * set in the bytes of closed cells; counting zero bits from one end then yields the nearest such
 * cell.
 */
#include "territory/open_cells.hpp"

#include <bit>
#include <cstring>

namespace territory {
namespace {

constexpr std::uint64_t LOW_SEVEN = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ULL;
constexpr std::size_t WORD = 8;

std::uint64_t load(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, WORD);
    // Puts the first cell in the lowest byte on either byte order, which the bit counts below rely
    // on.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// 0x80 in every byte of `word` that equals `value`, 0 in the others (exact: no borrow between bytes).
std::uint64_t bytes_equal(std::uint64_t word, std::uint8_t value) {
    const std::uint64_t diff = word ^ (EVERY_BYTE * value);
    // A matching byte is 0 in diff. Adding 0x7F to its low seven bits raises the top bit unless
    // they are 0, and diff itself covers 0x80, so only a zero byte survives the inversion as 0x80.
    return ~(((diff & LOW_SEVEN) + LOW_SEVEN) | diff | LOW_SEVEN);
}

}  // namespace

std::size_t OpenCells::first_closed(std::size_t from, std::size_t to) const {
    std::size_t at = from;
    for (; at + WORD <= to; at += WORD) {
        const std::uint64_t closed = bytes_equal(load(stamps + at), stamp) | bytes_equal(load(owner + at), me);
        if (closed != 0) return at + static_cast<std::size_t>(std::countr_zero(closed)) / 8;
    }
    for (; at < to; ++at) {
        if (!open(at)) return at;
    }
    return to;
}

std::size_t OpenCells::first_open(std::size_t from, std::size_t to) const {
    std::size_t at = from;
    for (; at + WORD <= to; at += WORD) {
        const std::uint64_t closed = bytes_equal(load(stamps + at), stamp) | bytes_equal(load(owner + at), me);
        // Without the mask, the low seven bits of closed cells would count as open.
        const std::uint64_t opened = ~closed & ~LOW_SEVEN;
        if (opened != 0) return at + static_cast<std::size_t>(std::countr_zero(opened)) / 8;
    }
    for (; at < to; ++at) {
        if (open(at)) return at;
    }
    return to;
}

std::size_t OpenCells::end_of_last_closed(std::size_t from, std::size_t to) const {
    std::size_t at = to;
    // Written as a sum, since at - WORD could wrap below zero.
    for (; at >= from + WORD; at -= WORD) {
        const std::uint64_t closed =
            bytes_equal(load(stamps + at - WORD), stamp) | bytes_equal(load(owner + at - WORD), me);
        // If the last closed cell is the word's seventh, 8 leading zeros give at - 1, one past it.
        if (closed != 0) return at - static_cast<std::size_t>(std::countl_zero(closed)) / 8;
    }
    for (; at > from; --at) {
        if (!open(at - 1)) return at;
    }
    return from;
}

}  // namespace territory
