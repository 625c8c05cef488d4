/*
 * Turns values into JSON text by appending to a string. The free append functions write single
 * tokens, and Writer puts the structure around them. Keys, values and opening brackets first pass
 * through separate(), which writes a comma if after_value_ is set. A finished value or closing
 * bracket sets that flag; a key or opening bracket clears it. Doubles are split into digits and
 * exponent by shortest_decimal() before append_number() chooses their layout.
 */
#include "json/writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "logging/fault.hpp"
#include "text/utf8.hpp"

namespace json {

namespace {

void append_escaped_control(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default: break;
    }
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u00";
    out.push_back(hex[byte >> 4]);
    out.push_back(hex[byte & 0x0F]);
}

// The shortest round-trip digits of a finite double, split into a sign, the significant digits and the
// decimal exponent of the first digit (value = 0.d1d2... x 10^(exponent + 1)).
struct Decimal {
    bool negative = false;
    // Not null-terminated, so digit_count marks the end. The shortest form of a double needs at
    // most 17 significant digits.
    char digits[20] = {};
    int digit_count = 0;
    int exponent = 0;
};

// Reads the scientific form from std::to_chars apart. For 1.5e-07 the digits are "15", and the
// exponent is read as 0, then 7, and negated to -7, which drops the padding zero. Zero arrives as
// 0e+00 and gives the single digit "0" with exponent 0. Expects a finite value, because "inf" and
// "nan" have no exponent to find.
Decimal shortest_decimal(double value) {
    // The longest result, such as -1.2345678901234567e-308, takes 24 characters.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    PEDALWICK_INVARIANT(error == std::errc(), "a double did not fit its decimal buffer");
    Decimal decimal;
    const char* cursor = buffer;
    if (*cursor == '-') {
        decimal.negative = true;
        ++cursor;
    }
    for (; cursor != end && *cursor != 'e'; ++cursor) {
        if (*cursor != '.') decimal.digits[decimal.digit_count++] = *cursor;
    }
    PEDALWICK_INVARIANT(cursor != end, "scientific form without an exponent");
    ++cursor;  // 'e'
    const bool negative_exponent = *cursor == '-';
    ++cursor;  // sign
    int exponent = 0;
    for (; cursor != end; ++cursor) exponent = exponent * 10 + (*cursor - '0');
    decimal.exponent = negative_exponent ? -exponent : exponent;
    return decimal;
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
    // Bytes from U+0080 up are copied as they stand, so the text must be well-formed UTF-8 first.
    std::string well_formed;
    // Pure ASCII text skips the decoding and the copy.
    if (std::any_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; })) {
        well_formed = text::decode_utf8_lossy(text);
        text = well_formed;
    }
    out.push_back('"');
    // Bytes that need no escape are copied in whole runs. For a"b the quotation mark at 1 flushes
    // "a", the escape is written, run_start becomes 2 and the final append adds "b". Testing
    // single bytes is enough, since the bytes of a multi-byte UTF-8 character are all 0x80 or
    // above.
    std::size_t run_start = 0;
    for (std::size_t position = 0; position < text.size(); ++position) {
        const auto byte = static_cast<unsigned char>(text[position]);
        if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
        out.append(text, run_start, position - run_start);
        if (byte < 0x20) {
            append_escaped_control(out, byte);
        } else {
            out.push_back('\\');
            out.push_back(static_cast<char>(byte));
        }
        run_start = position + 1;
    }
    out.append(text, run_start, text.size() - run_start);
    out.push_back('"');
}

void append_integer(std::string& out, std::int64_t value) {
    // The longest 64-bit value, the lowest negative one, takes 20 characters with its sign, so the
    // conversion cannot run out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void append_unsigned(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void append_number(std::string& out, double value) {
    // JSON has no token for NaN or the infinities, and shortest_decimal() could not split them.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    const Decimal decimal = shortest_decimal(value);
    if (decimal.negative) out.push_back('-');
    const std::string_view digits(decimal.digits, static_cast<std::size_t>(decimal.digit_count));
    const int exponent = decimal.exponent;

    // Zero has the exponent 0 and takes the positional form like every magnitude in [1e-5, 1e16).
    if (exponent >= -5 && exponent < 16) {
        if (exponent >= 0) {
            // The number of digits before the point. 250 has the digits "25" and exponent 2, so
            // whole is 3: one zero is added, then ".0". 1234.5 has "12345" and exponent 3, so the
            // digits are cut after the fourth.
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                out.append(digits);
                out.append(whole - digits.size(), '0');
                out += ".0";
            } else {
                out.append(digits.substr(0, whole));
                out.push_back('.');
                out.append(digits.substr(whole));
            }
        } else {
            out += "0.";
            // The zeros between the point and the first digit: 0.00012 has exponent -4 and gets
            // three.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits);
        }
        return;
    }

    // A single digit gets no point, so 1e16 becomes 1e+16. The exponent is written without
    // padding, as in 1.5e-7.
    out.push_back(digits[0]);
    if (digits.size() > 1) {
        out.push_back('.');
        out.append(digits.substr(1));
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    append_integer(out, std::abs(exponent));
}

Writer& Writer::begin_object() {
    separate();
    text_.push_back('{');
    // The first member follows the bracket directly, so no comma may precede it.
    after_value_ = false;
    return *this;
}

// Skips separate(), as a comma before the closing bracket would be invalid JSON. The closed object
// then counts as a finished value of the container around it, which is why one flag serves every
// nesting depth.
Writer& Writer::end_object() {
    text_.push_back('}');
    return finished_value();
}

Writer& Writer::begin_array() {
    separate();
    text_.push_back('[');
    after_value_ = false;
    return *this;
}

Writer& Writer::end_array() {
    text_.push_back(']');
    return finished_value();
}

Writer& Writer::key(std::string_view name) {
    separate();
    append_string(text_, name);
    text_.push_back(':');
    // Keeps separate() in the following value from putting a comma after the colon.
    after_value_ = false;
    return *this;
}

Writer& Writer::value(std::string_view text) {
    separate();
    append_string(text_, text);
    return finished_value();
}

Writer& Writer::value(bool flag) {
    separate();
    text_ += flag ? "true" : "false";
    return finished_value();
}

Writer& Writer::value(std::nullptr_t) {
    separate();
    text_ += "null";
    return finished_value();
}

Writer& Writer::value(double number) {
    separate();
    append_number(text_, number);
    return finished_value();
}

void Writer::separate() {
    if (after_value_) text_.push_back(',');
}

}  // namespace json
