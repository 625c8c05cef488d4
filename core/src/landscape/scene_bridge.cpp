/*
 * Formats the script call that moves the landscape scene and parses the frame statistics that come
 * back. update_call() writes its distance and unit length through scene_number(), which picks a
 * positional or exponent form by magnitude. parse_frame_stats() cuts the answer at commas, passes
 * each non-empty piece to unsigned_decimal() and accepts the result only if three numbers are
 * left.
 */
#include "landscape/scene_bridge.hpp"

#include <charconv>
#include <cmath>
#include <vector>

namespace landscape {
namespace {

constexpr double TWO_TO_53 = 9007199254740992.0;

std::string shortest(double value, std::chars_format format) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.0");
}

// Digits after at most one sign, within 0 ... 2^32 - 1 ("-0" is zero).
std::optional<std::uint32_t> unsigned_decimal(std::string_view piece) {
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    if (piece.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so the next multiplication by ten stays far within 64 bits
        // however long the piece is.
        if (value > 0xFFFF'FFFFull) return std::nullopt;
    }
    if (negative && value != 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::string scene_number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    const double magnitude = std::fabs(value);
    // Zero is kept out of the exponent form, so it is written 0.0 and not 0e+00.
    if (magnitude != 0.0 && (magnitude < 0.0001 || magnitude >= TWO_TO_53))
        return shortest(value, std::chars_format::scientific);
    std::string text = shortest(value, std::chars_format::fixed);
    // The fixed form of a whole number has no point: 1000 arrives as "1000" and leaves as
    // "1000.0".
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string update_call(double meters, std::string_view mode, bool km) {
    std::string call = "pedalwickLandscape.update(";
    call += scene_number(meters);
    call += ", '";
    call += mode;
    call += "', ";
    call += scene_number(km ? 1000.0 : 1609.344);
    call += ", '";
    call += km ? "km" : "mi";
    call += "')";
    return call;
}

std::optional<FrameStats> parse_frame_stats(std::string_view answer) {
    std::vector<std::uint32_t> numbers;
    while (true) {
        const std::size_t comma = answer.find(',');
        // Without a comma, find() returns npos and substr() takes all that remains, so the last
        // piece is handled before the loop ends.
        const std::string_view piece = answer.substr(0, comma);
        if (!piece.empty()) {
            // A bad piece is left out without failing the whole answer: "12,x,3,4" still yields
            // 12, 3 and 4, while "12,x,3" leaves two numbers and yields nothing.
            if (const auto number = unsigned_decimal(piece)) numbers.push_back(*number);
        }
        if (comma == std::string_view::npos) break;
        answer.remove_prefix(comma + 1);
    }
    if (numbers.size() != 3) return std::nullopt;
    return FrameStats{numbers[0], numbers[1], numbers[2]};
}

}  // namespace landscape
