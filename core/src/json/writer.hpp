#pragma once
// The core's one exact JSON writer: compact text (no white space between tokens), members in the order the
// caller writes them, and fixed value forms that the servers' contracts rely on:
// - strings: quotation mark and backslash escaped, control characters below U+0020 as \b \t \n \f \r or
//   \u00xx (lower-case hex), everything else as UTF-8 unchanged (ill-formed UTF-8 becomes U+FFFD, so the
//   text is always valid JSON);
// - integers in plain decimal;
// - doubles as the shortest decimal that reads back as the same double: positional with a fraction for
//   magnitudes from 1e-5 up to below 1e16 (250.0, 0.0, -0.5), otherwise an exponent with its sign (1e+16,
//   1.5e-7); NaN and infinities as null.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace json {

void append_string(std::string& out, std::string_view text);
void append_integer(std::string& out, std::int64_t value);
void append_unsigned(std::string& out, std::uint64_t value);
void append_number(std::string& out, double value);

// Builds one JSON text token by token; commas are placed by the writer. The caller keeps the structure
// well formed (a key before each member value, balanced begin/end).
class Writer {
public:
    Writer() = default;
    explicit Writer(std::size_t expected_size) { text_.reserve(expected_size); }

    Writer& begin_object();
    Writer& end_object();
    Writer& begin_array();
    Writer& end_array();
    Writer& key(std::string_view name);

    Writer& value(std::string_view text);
    Writer& value(const char* text) { return value(std::string_view(text)); }
    Writer& value(const std::string& text) { return value(std::string_view(text)); }
    Writer& value(bool flag);
    Writer& value(std::nullptr_t);
    Writer& value(double number);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    Writer& value(T number) {
        separate();
        if constexpr (std::is_signed_v<T>) {
            append_integer(text_, number);
        } else {
            append_unsigned(text_, number);
        }
        return finished_value();
    }
    // An absent optional is written as null.
    template <typename T>
    Writer& value(const std::optional<T>& maybe) {
        if (!maybe) return value(nullptr);
        return value(*maybe);
    }

    template <typename T>
    Writer& member(std::string_view name, const T& member_value) {
        key(name);
        return value(member_value);
    }

    const std::string& text() const& noexcept { return text_; }
    std::string take() && { return std::move(text_); }

private:
    void separate();
    Writer& finished_value() {
        after_value_ = true;
        return *this;
    }

    std::string text_;
    bool after_value_ = false;  // the next value, key or opening bracket needs a comma first
};

}  // namespace json
