/*
 * Runs nlohmann's SAX parser over the text and assembles a tree with byte positions from its
 * events. TrackingIterator publishes how far the lexer has read, and TreeBuilder looks at that
 * mark during an event to place the value. Open containers wait on a stack; a finished value goes
 * into the one on top, or becomes the root when the stack is empty. The first failure is kept and
 * ends the parse, and read returns either it or the root. The searches for repeated keys work on
 * the finished tree.
 */
#include "json/strict_reader.hpp"

#include <fmt/format.h>

#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <utility>

namespace strict_json {

namespace {

// Walks the text for nlohmann's lexer and leaves behind how far the lexer has read, so that the tree builder
// knows where each value ends.
class TrackingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator(const char* at, const char** reached) : at_(at), reached_(reached) {}

    reference operator*() const { return *at_; }
    TrackingIterator& operator++() {
        ++at_;
        *reached_ = at_;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const TrackingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_;
    // Copies share this target, so the iterators the parser copies for itself still report their
    // progress to the builder.
    const char** reached_;
};

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// nlohmann's messages read "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error
// ..."; the byte position replaces the line and column.
std::string plain_description(std::string_view what) {
    if (const auto tag_end = what.find("] "); what.starts_with("[json.exception.") && tag_end != what.npos) {
        what.remove_prefix(tag_end + 2);
    }
    if (what.starts_with("parse error")) {
        if (const auto colon = what.find(": "); colon != what.npos) what.remove_prefix(colon + 2);
    }
    // The fixed text replaces a message that would quote the number token at full length.
    if (what.starts_with("number overflow")) return "number out of range";
    // "; last read: '...'" echoes raw input of any length and encoding; the byte position says where instead.
    std::string description(what);
    if (const auto echo = description.find("; last read: '"); echo != description.npos) {
        // Searched from the back, because the echoed input may contain the same words. If an
        // expected part follows, only the echo goes and "; expected ..." stays; otherwise
        // everything from the echo on is cut.
        auto end = description.rfind("'; expected ");
        end = end == description.npos || end < echo ? description.size() : end + 1;
        description.erase(echo, end - echo);
    }
    return description;
}

// Builds the tree from nlohmann's SAX events with an explicit stack of open containers.
class TreeBuilder {
public:
    using json = nlohmann::json;

    TreeBuilder(std::string_view text, const char* const* reached) : text_(text), reached_(reached) {}

    bool null() { return add(scalar(Kind::Null, consumed())); }
    bool boolean(bool value) {
        Value v = scalar(Kind::Boolean, consumed());
        v.boolean = value;
        return add(std::move(v));
    }
    bool number_integer(json::number_integer_t value) {
        Value v = scalar(Kind::Integer, consumed_number());
        v.number = static_cast<double>(value);
        v.int64 = value;
        // The exact fields are filled only where the value fits: -1 has int64 alone, 5 has both,
        // 2^63 has uint64 alone.
        if (value >= 0) v.uint64 = static_cast<std::uint64_t>(value);
        return add(std::move(v));
    }
    bool number_unsigned(json::number_unsigned_t value) {
        Value v = scalar(Kind::Integer, consumed_number());
        v.number = static_cast<double>(value);
        v.uint64 = value;
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            v.int64 = static_cast<std::int64_t>(value);
        }
        return add(std::move(v));
    }
    bool number_float(json::number_float_t value, const json::string_t& token) {
        // An integer token too long for 64 bits arrives here too; it stays an integer, without exact value.
        const bool integer_token = token.find_first_of(".eE") == json::string_t::npos;
        Value v = scalar(integer_token ? Kind::Integer : Kind::Number, consumed_number());
        v.number = value;
        return add(std::move(v));
    }
    bool string(json::string_t& value) {
        Value v = scalar(Kind::String, consumed());
        v.string = std::move(value);
        return add(std::move(v));
    }
    // The SAX interface demands this method, though JSON text does not raise the event.
    bool binary(json::binary_t&) { return fail("binary values are not JSON", consumed()); }

    bool start_object(std::size_t) { return open(Kind::Object); }
    bool key(json::string_t& name) {
        // The key waits in the open object until add moves it into a member with its value. Key
        // events come only inside an object, so the stack is not empty here.
        open_.back().key = std::move(name);
        open_.back().key_position = consumed();
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Kind::Array); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& error) {
        return fail(plain_description(error.what()), position);
    }

    std::optional<ReadError>& error() { return error_; }
    Value& root() { return root_; }

private:
    struct Open {
        Value container;
        std::string key;  // the key of the member whose value comes next (objects only)
        std::size_t key_position = 0;
    };

    // The count of bytes read so far is also the 1-based index of the last one, which is where the
    // current token ends.
    std::size_t consumed() const { return static_cast<std::size_t>(*reached_ - text_.data()); }
    // The lexer reads one character past a number (unless the text ends there).
    std::size_t consumed_number() const {
        // In [12,3] the lexer has read the comma, byte 4, when it reports 12, so one is taken off
        // and the number ends at byte 3. If the text ends with the number, the last byte is a
        // digit and nothing is taken off.
        std::size_t read = consumed();
        if (read > 0 && !is_number_char(text_[read - 1])) --read;
        return read;
    }

    static Value scalar(Kind kind, std::size_t position) {
        Value v;
        v.kind = kind;
        v.position = position;
        return v;
    }

    bool open(Kind kind) {
        // Checked before the push, so 128 open containers pass and the next opening bracket fails.
        // The limit also bounds the recursion when a nested Value is destroyed.
        if (open_.size() >= MAX_DEPTH) {
            return fail(fmt::format("nesting deeper than {} levels", MAX_DEPTH), consumed());
        }
        open_.push_back(Open{scalar(kind, consumed()), {}, 0});
        return true;
    }

    bool close() {
        // Moved out before pop_back destroys its frame. The parent is then on top for add, or the
        // stack is empty and this container becomes the root.
        Value finished = std::move(open_.back().container);
        open_.pop_back();
        return add(std::move(finished));
    }

    bool add(Value value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return true;
        }
        Open& parent = open_.back();
        if (parent.container.kind == Kind::Array) {
            parent.container.items.push_back(std::move(value));
        } else {
            parent.container.members.push_back(Member{std::move(parent.key), parent.key_position, std::move(value)});
        }
        return true;
    }

    bool fail(std::string description, std::size_t position) {
        // A later error does not replace the first, and returning false tells nlohmann to stop.
        if (!error_) error_ = ReadError{fmt::format("{} at byte {}", description, position), position};
        return false;
    }

    std::string_view text_;
    const char* const* reached_;
    std::vector<Open> open_;
    Value root_;
    std::optional<ReadError> error_;
};

}  // namespace

const char* kind_name(Kind kind) {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Boolean: return "a boolean";
        case Kind::Integer: return "an integer";
        case Kind::Number: return "a number";
        case Kind::String: return "a string";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "a value";
}

const Value* Value::find(std::string_view key) const {
    for (const Member& member : members) {
        // The result points into this value's own members, so it is valid only while they exist
        // unchanged.
        if (member.key == key) return &member.value;
    }
    return nullptr;
}

Result<Value, ReadError> read(std::string_view text) {
    const char* reached = text.data();
    TreeBuilder builder(text, &reached);
    const TrackingIterator first(text.data(), &reached);
    const TrackingIterator last(text.data() + text.size(), &reached);
    // The final argument turns on strict mode, which makes text after the value an error.
    const bool ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true);
    if (!ok || builder.error()) {
        if (!builder.error()) return Err{ReadError{"unreadable JSON", 0}};
        return Err{std::move(*builder.error())};
    }
    // nlohmann's lexer takes a NUL byte for the end of the text; whatever follows it would go unread.
    if (const auto nul = text.find('\0'); nul != text.npos) {
        // find counts from 0 and positions from 1: a NUL straight after a one-byte value is
        // reported as byte 2.
        return Err{ReadError{fmt::format("unexpected NUL byte at byte {}", nul + 1), nul + 1}};
    }
    return std::move(builder.root());
}

const Member* repeated_key(const Value& object) {
    // The views borrow the members' keys, so nothing is copied. For the keys a, b, b, a the result
    // is the second b, the first insertion to fail.
    std::unordered_set<std::string_view> seen;
    for (const Member& member : object.members) {
        if (!seen.insert(member.key).second) return &member;
    }
    return nullptr;
}

const Member* repeated_key_anywhere(const Value& value) {
    // An explicit stack replaces recursion, and children are pushed in reverse so that the first
    // written comes off first. An object's own keys are checked before its children's: in
    // {"a":{"x":1,"x":2},"a":3} the second a is found, not the second x.
    std::vector<const Value*> pending{&value};
    while (!pending.empty()) {
        const Value* next = pending.back();
        pending.pop_back();
        if (next->kind == Kind::Object) {
            if (const Member* repeat = repeated_key(*next)) return repeat;
            for (auto it = next->members.rbegin(); it != next->members.rend(); ++it) pending.push_back(&it->value);
        } else if (next->kind == Kind::Array) {
            for (auto it = next->items.rbegin(); it != next->items.rend(); ++it) pending.push_back(&*it);
        }
    }
    return nullptr;
}

}  // namespace strict_json
