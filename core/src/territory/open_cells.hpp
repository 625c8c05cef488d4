#pragma once
// Scans along a row for the capture's fill, eight cells at a time. A cell is open to the fill when it is not
// yet stamped and not the capturing rider's ground. Large captures sweep millions of cells, so the scans
// compare whole 64-bit words of the owner and stamp grids instead of single bytes.
#include <cstddef>
#include <cstdint>

namespace territory {

struct OpenCells {
    const std::uint8_t* owner;
    const std::uint8_t* stamps;
    std::uint8_t me;
    std::uint8_t stamp;

    bool open(std::size_t cell) const { return stamps[cell] != stamp && owner[cell] != me; }

    // The first cell in [from, to) that is closed (or open, for `first_open`), or `to` when there is none.
    std::size_t first_closed(std::size_t from, std::size_t to) const;
    std::size_t first_open(std::size_t from, std::size_t to) const;
    // One past the last closed cell in [from, to), or `from` when there is none.
    std::size_t end_of_last_closed(std::size_t from, std::size_t to) const;
};

}  // namespace territory
