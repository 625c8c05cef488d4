#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "territory/board.hpp"
#include "territory/open_cells.hpp"

namespace territory {

void Game::clear_highlight() {
    if (!highlight_box_) return;
    const Bounds& box = *highlight_box_;
    for (std::uint32_t row = box.min_row; row <= box.max_row; ++row) {
        const auto first = highlight_.begin() + static_cast<std::ptrdiff_t>(std::size_t{row} * width_ + box.min_col);
        std::fill(first, first + (box.max_col - box.min_col + 1), 0);
    }
    highlight_box_.reset();
}

// Stamps every cell of the region that is reachable from the region's edges without crossing the rider's
// ground: a span fill. Each open span is stamped in one sweep; the stack holds spans of a row already
// stamped together with the direction of the row still to be scanned under or over them, and a span that
// reaches past its parent's ends sends the overhang back the other way. Every cell is then looked at about
// once, which keeps a capture over a large board cheap.
void Game::mark_outside(std::uint8_t me, const Bounds& region) {
    stamp_ += 1;
    if (stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0);
        stamp_ = 1;
    }
    std::uint8_t* const stamps = stamps_.data();
    const OpenCells cells{owner_.data(), stamps, me, stamp_};
    const std::size_t width = width_;
    const std::size_t region_left = region.min_col;
    const std::size_t region_end = std::size_t{region.max_col} + 1;

    struct Span {
        std::uint32_t left;  // columns [left, end) of `row`, already stamped
        std::uint32_t end;
        std::uint32_t row;
        std::int32_t toward;  // +1: scan the row below next, -1: the row above
    };
    std::vector<Span> stack;
    stack.reserve(64);
    auto push = [&](std::size_t left, std::size_t end, std::uint32_t row, std::int32_t toward) {
        const std::int64_t next = std::int64_t{row} + toward;
        if (next < region.min_row || next > region.max_row || left >= end) return;
        stack.push_back({static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(end), row, toward});
    };
    // Stamps the open span through `col` of `row` and returns its columns.
    auto stamp_span = [&](std::size_t col, std::uint32_t row) {
        const std::size_t base = row * width;
        const std::size_t left = cells.end_of_last_closed(base + region_left, base + col) - base;
        const std::size_t end = cells.first_closed(base + col + 1, base + region_end) - base;
        std::fill(stamps + base + left, stamps + base + end, stamp_);
        return std::pair{left, end};
    };
    auto drain = [&] {
        while (!stack.empty()) {
            const Span parent = stack.back();
            stack.pop_back();
            const auto row = static_cast<std::uint32_t>(std::int64_t{parent.row} + parent.toward);
            const std::size_t base = row * width;
            std::size_t at = cells.first_open(base + parent.left, base + parent.end) - base;
            while (at < parent.end) {
                const auto [left, end] = stamp_span(at, row);
                push(left, end, row, parent.toward);
                if (left < parent.left) push(left, parent.left, row, -parent.toward);
                if (end > parent.end) push(parent.end, end, row, -parent.toward);
                at = end < parent.end ? cells.first_open(base + end, base + parent.end) - base : parent.end;
            }
        }
    };
    // Each seed is filled from at once, so the seeds after it are mostly found stamped already.
    auto seed = [&](std::size_t col, std::uint32_t row) {
        if (!cells.open(row * width + col)) return;
        const auto [left, end] = stamp_span(col, row);
        push(left, end, row, +1);
        push(left, end, row, -1);
        drain();
    };
    for (std::uint32_t row = region.min_row; row <= region.max_row; ++row) {
        seed(region_left, row);
        seed(region_end - 1, row);
    }
    for (std::size_t col = region_left; col < region_end; ++col) {
        seed(col, region.min_row);
        seed(col, region.max_row);
    }
}

// Gives the rider every cell of the region that the fill did not reach and that is not its ground yet, and
// notes (bit k) the riders k - 1 whose trails lay on them: `set_owner` cell by cell, done row by row. The
// rider's bounds need no widening: the fill starts from every cell of the region's edges, so enclosed cells
// lie strictly inside the region, which is the bounds widened by one. Most rows of a large capture take only
// cells of nobody's ground without trails; those go through two plain byte loops.
std::uint32_t Game::take_enclosed(std::size_t rider, const Bounds& region, std::uint32_t& noted) {
    const std::uint8_t me = id_of(rider);
    const std::uint8_t mark = rider == 0 ? 1 : 0;  // only the player's captures are highlighted
    const std::uint8_t stamp = stamp_;
    const std::size_t end = std::size_t{region.max_col} + 1;
    std::array<std::uint32_t, 256> lost{};  // cells taken from each former owner
    std::uint32_t won = 0;
    const OpenCells open{owner_.data(), stamps_.data(), me, stamp};
    for (std::uint32_t row = region.min_row; row <= region.max_row; ++row) {
        const std::size_t base = std::size_t{row} * width_;
        // Most rows of a capture with a large outside hold nothing enclosed: skip them word by word.
        const std::size_t first = open.first_open(base + region.min_col, base + end) - base;
        if (first == end) continue;
        std::uint8_t* const owner = owner_.data() + base;
        std::uint8_t* const highlight = highlight_.data() + base;
        const std::uint8_t* const trail = trail_.data() + base;
        const std::uint8_t* const stamps = stamps_.data() + base;
        std::uint32_t taken = 0;
        std::uint8_t special = 0;  // a taken cell had an owner or a trail
        for (std::size_t col = first; col < end; ++col) {
            const std::uint8_t take = (stamps[col] != stamp) & (owner[col] != me);
            taken += take;
            special |= take & ((owner[col] | trail[col]) != 0);
        }
        if (taken == 0) continue;
        won += taken;
        if (special == 0) {
            for (std::size_t col = first; col < end; ++col) {
                const std::uint8_t take = (stamps[col] != stamp) & (owner[col] != me);
                owner[col] = take ? me : owner[col];
                highlight[col] |= take & mark;
            }
            continue;
        }
        for (std::size_t col = first; col < end; ++col) {
            const std::uint8_t former = owner[col];
            if (stamps[col] == stamp || former == me) continue;
            if (trail[col] != 0) noted |= 1u << trail[col];
            if (former != 0) ++lost[former];
            owner[col] = me;
            highlight[col] |= mark;
        }
    }
    for (std::size_t former = 1; former < lost.size(); ++former) {
        if (lost[former] != 0) riders_[former - 1].owned_cells -= lost[former];
    }
    riders_[rider].owned_cells += won;
    return won;
}

void Game::capture(std::size_t rider) {
    const std::uint8_t me = id_of(rider);
    const bool player = rider == 0;
    if (player) clear_highlight();

    std::vector<std::uint32_t> trail = std::move(riders_[rider].trail);
    riders_[rider].trail.clear();
    std::uint32_t won = static_cast<std::uint32_t>(trail.size());
    for (const std::uint32_t cell : trail) {
        if (trail_[cell] == me) trail_[cell] = 0;
        set_owner(cell, rider);
        if (player) highlight_[cell] = 1;
    }

    std::uint32_t noted = 0;  // bit k: rider k - 1's trail lay on an enclosed cell
    if (const auto bounds = riders_[rider].bounds) {
        const Bounds region{
            bounds->min_col > 0 ? bounds->min_col - 1 : 0,
            bounds->min_row > 0 ? bounds->min_row - 1 : 0,
            std::min(bounds->max_col + 1, width_ - 1),
            std::min(bounds->max_row + 1, height_ - 1),
        };
        if (player) highlight_box_ = region;
        mark_outside(me, region);
        won += take_enclosed(rider, region, noted);
    }
    while (noted != 0) {
        const int id = std::countr_zero(noted);
        noted &= noted - 1;
        cut(static_cast<std::size_t>(id - 1));
    }
    if (player) {
        captures += 1;
        last_capture_cells = won;
    }
    revision += 1;
}

}  // namespace territory
