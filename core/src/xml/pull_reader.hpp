#pragma once
// A small XML pull reader over an in-memory text, for the workout files athletes download. It delivers start
// tags, end tags, empty-element tags and text in document order and leaves every value raw: attribute values
// and text keep their references unexpanded (expand them with xml::expand_references), and nothing from a
// document type declaration is ever expanded or loaded.
//
// A fault ends the reading for good. Faults: an end tag that does not match the open element, an end tag
// with no open element, a '<' inside a tag, a tag, comment, CDATA section, processing instruction or
// document type that is not closed, markup after "<!" that is none of these, a tag without a name, and
// elements still open at the end of the text. Being a pull reader, it reports a fault only when the reading
// gets there, so everything before it has been delivered.
//
// What it leaves to the caller: attributes are split lazily by xml::Attributes, which skips malformed ones;
// names are not checked beyond being present; text outside the root element is delivered like any other.
// A leading UTF-8 byte-order mark is skipped.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace xml {

enum class EventKind {
    Start,        // <name attributes>
    End,          // </name>
    Empty,        // <name attributes/>
    Text,         // raw character data between markup
    Comment,      // <!-- ... -->
    CData,        // <![CDATA[ ... ]]>
    Declaration,  // <?xml ... ?>
    Instruction,  // <?target ... ?>
    DocType,      // <!DOCTYPE ... >
    Eof,
};

struct Event {
    EventKind kind = EventKind::Eof;
    std::string_view name;        // Start, End, Empty: the qualified name as written
    std::string_view attributes;  // Start, Empty: the raw text after the name (for xml::Attributes)
    std::string_view text;        // Text: the raw text; Comment, CData, Declaration, Instruction, DocType: the inside
};

struct ReadError {
    std::string description;  // what is wrong, then where: "... at line 3, column 7"
    std::size_t offset = 0;   // byte offset of the markup at fault
};

class PullReader {
public:
    explicit PullReader(std::string_view document) noexcept;

    // The next event; Eof once the text is read. After an error, every call returns that error again.
    Result<Event, ReadError> next();

private:
    Result<Event, ReadError> markup();
    Result<Event, ReadError> delimited(EventKind kind, std::size_t skip, std::string_view close, const char* what);
    Result<Event, ReadError> doctype();
    Result<Event, ReadError> end_tag();
    Result<Event, ReadError> start_tag();
    Err<ReadError> fail(std::string what, std::size_t offset);

    std::string_view doc_;
    std::size_t pos_ = 0;
    std::vector<std::string_view> open_;
    std::optional<ReadError> error_;
};

// The part of a qualified name after its prefix: "zwo:SteadyState" -> "SteadyState".
std::string_view local_name(std::string_view qualified) noexcept;

struct Attribute {
    std::string_view name;       // qualified, as written
    std::string_view raw_value;  // between the quotes, references not expanded
};

// The attributes of a start or empty-element tag in written order. A malformed one (no '=', no quoted value,
// a value without its closing quote) is skipped; an unterminated value ends the list.
class Attributes {
public:
    explicit Attributes(std::string_view raw) noexcept : rest_(raw) {}
    std::optional<Attribute> next() noexcept;

private:
    std::string_view rest_;
};

// Raw text with its references expanded: character references (&#65; &#x41;) to Unicode scalar values that
// XML allows, and the five predefined entities (&lt; &gt; &amp; &apos; &quot;). Nothing when the text holds
// any other reference, a bad character reference or a '&' that starts no reference.
std::optional<std::string> expand_references(std::string_view raw);

}  // namespace xml
