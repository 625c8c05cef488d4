/*
 * Cuts an XML text into events by scanning forward from pos_, one event per call of next(). Plain
 * text is handled there, and anything starting with '<' goes to markup(), which picks the scanner
 * by its prefix. Each scanner moves pos_ past what it consumed only on success; on a fault, fail()
 * stores the error that next() repeats from then on. The stack open_ pairs end tags with start
 * tags. Events hold views into the document, so its text must outlive them.
 */
#include "xml/pull_reader.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace xml {
namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns the text's length when there is no space, so substr(0, result) then takes the whole
// text.
std::size_t find_space(std::string_view text) {
    const auto it = std::find_if(text.begin(), text.end(), is_space);
    return static_cast<std::size_t>(it - text.begin());
}

std::string_view skip_spaces(std::string_view text) {
    const auto it = std::find_if_not(text.begin(), text.end(), is_space);
    return text.substr(static_cast<std::size_t>(it - text.begin()));
}

}  // namespace

PullReader::PullReader(std::string_view document) noexcept : doc_(document) {
    if (doc_.starts_with(BYTE_ORDER_MARK)) pos_ = BYTE_ORDER_MARK.size();
}

Err<ReadError> PullReader::fail(std::string what, std::size_t offset) {
    const std::string_view before = doc_.substr(0, offset);
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    const auto line_start = before.rfind('\n');
    const auto column = offset - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
    error_ = ReadError{fmt::format("{} at line {}, column {}", what, line, column), offset};
    return Err{*error_};
}

Result<Event, ReadError> PullReader::next() {
    if (error_) return Err{*error_};
    if (pos_ >= doc_.size()) {
        // Unclosed elements can only be noticed at the end of the text. The message names the
        // innermost one.
        if (!open_.empty()) return fail(fmt::format("<{}> is not closed", open_.back()), doc_.size());
        return Event{};
    }
    if (doc_[pos_] == '<') return markup();
    // Without a further '<', find returns npos, the largest size, and std::min turns it into the
    // end of the text.
    const std::size_t end = std::min(doc_.find('<', pos_), doc_.size());
    Event event{EventKind::Text, {}, {}, doc_.substr(pos_, end - pos_)};
    pos_ = end;
    return event;
}

Result<Event, ReadError> PullReader::markup() {
    const std::string_view rest = doc_.substr(pos_);
    // The longer prefixes must be tested before the bare "<!", which would otherwise reject
    // comments, CDATA sections and document types.
    if (rest.starts_with("<!--")) return delimited(EventKind::Comment, 4, "-->", "comment");
    if (rest.starts_with("<![CDATA[")) return delimited(EventKind::CData, 9, "]]>", "CDATA section");
    if (rest.starts_with("<!DOCTYPE")) return doctype();
    if (rest.starts_with("<!")) return fail("unknown markup after \"<!\"", pos_);
    if (rest.starts_with("<?")) {
        auto event = delimited(EventKind::Instruction, 2, "?>", "processing instruction");
        // Only the exact target "xml" makes a declaration; "<?xml-stylesheet ...?>" stays an
        // instruction. The size test also keeps text[3] within the view.
        if (event.ok() && event->text.starts_with("xml") &&
            (event->text.size() == 3 || is_space(event->text[3]))) {
            event->kind = EventKind::Declaration;
        }
        return event;
    }
    if (rest.starts_with("</")) return end_tag();
    return start_tag();
}

Result<Event, ReadError> PullReader::delimited(EventKind kind, std::size_t skip, std::string_view close,
                                               const char* what) {
    // The search starts behind the opening marker, so the dashes of "<!-->" do not count as part
    // of a closing "-->".
    const std::size_t inside = pos_ + skip;
    const std::size_t end = doc_.find(close, inside);
    if (end == std::string_view::npos) return fail(fmt::format("{} is not closed", what), pos_);
    Event event{kind, {}, {}, doc_.substr(inside, end - inside)};
    pos_ = end + close.size();
    return event;
}

// <!DOCTYPE name ... [ internal subset ]>: skipped as a whole, honouring quotes, brackets and comments so that
// a '>' inside them does not end it. Nothing in it is ever interpreted.
Result<Event, ReadError> PullReader::doctype() {
    const std::size_t inside = pos_ + 9;
    int depth = 0;
    char quote = 0;
    for (std::size_t i = inside; i < doc_.size(); ++i) {
        const char c = doc_[i];
        // Inside quotes only the matching quote character has a meaning; brackets, '>' and comment
        // openers are passed over.
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (doc_.substr(i).starts_with("<!--")) {
            const std::size_t end = doc_.find("-->", i + 4);
            if (end == std::string_view::npos) break;
            // Leaves i on the '>' of "-->", and the loop's increment steps over it, so it cannot
            // end the document type.
            i = end + 2;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            // Held at 0, because after a stray ']' a negative depth would keep the closing '>'
            // from being recognised.
            depth = std::max(depth - 1, 0);
        } else if (c == '>' && depth == 0) {
            Event event{EventKind::DocType, {}, {}, doc_.substr(inside, i - inside)};
            pos_ = i + 1;
            return event;
        }
    }
    return fail("document type is not closed", pos_);
}

Result<Event, ReadError> PullReader::end_tag() {
    const std::size_t start = pos_;
    const std::size_t inside = pos_ + 2;
    // Stopping at '<' as well reports "</a <b>" as an unclosed end tag instead of reading on into
    // the next tag.
    const std::size_t end = doc_.find_first_of("<>", inside);
    if (end == std::string_view::npos || doc_[end] == '<') return fail("end tag is not closed", start);
    const std::string_view content = doc_.substr(inside, end - inside);
    const std::string_view name = content.substr(0, find_space(content));
    if (name.empty()) return fail("end tag without a name", start);
    // Spaces after the name are allowed, as in "</a >", but "</a b>" is a fault.
    if (!skip_spaces(content.substr(name.size())).empty()) {
        return fail(fmt::format("unexpected text in the end tag </{}>", name), start);
    }
    if (open_.empty()) return fail(fmt::format("unexpected </{}> with no element open", name), start);
    // Names are compared as written, prefix included, so "</b>" does not close "<x:b>".
    if (open_.back() != name) return fail(fmt::format("expected </{}>, found </{}>", open_.back(), name), start);
    open_.pop_back();
    pos_ = end + 1;
    return Event{EventKind::End, name, {}, {}};
}

Result<Event, ReadError> PullReader::start_tag() {
    const std::size_t start = pos_;
    char quote = 0;
    std::size_t end = pos_ + 1;
    for (; end < doc_.size(); ++end) {
        const char c = doc_[end];
        // Tested before the quote state, because XML forbids a raw '<' even within an attribute
        // value. A quoted '>' is fine: the tag in <a t="1>2"> ends at the second '>'.
        if (c == '<') return fail("'<' inside a tag", start);
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    if (end >= doc_.size()) return fail("tag is not closed", start);
    std::string_view content = doc_.substr(start + 1, end - start - 1);
    const bool empty = content.ends_with('/');
    // The slash goes before the name is cut, or "<a/>" would be named "a/".
    if (empty) content.remove_suffix(1);
    const std::string_view name = content.substr(0, find_space(content));
    // Also reached by "< a>", since the name must follow the '<' directly.
    if (name.empty()) return fail("tag without a name", start);
    pos_ = end + 1;
    // An empty-element tag gets no End event, so it must not wait on the stack for one.
    if (!empty) open_.push_back(name);
    return Event{empty ? EventKind::Empty : EventKind::Start, name, content.substr(name.size()), {}};
}

std::string_view local_name(std::string_view qualified) noexcept {
    const std::size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Takes attributes off the front of rest_. Each pass that continues has removed at least one byte,
// so the loop ends.
std::optional<Attribute> Attributes::next() noexcept {
    while (true) {
        rest_ = skip_spaces(rest_);
        if (rest_.empty()) return std::nullopt;
        std::size_t name_end = 0;
        while (name_end < rest_.size() && !is_space(rest_[name_end]) && rest_[name_end] != '=') ++name_end;
        if (name_end == 0) {  // '=' without a name
            rest_.remove_prefix(1);
            continue;
        }
        const std::string_view name = rest_.substr(0, name_end);
        rest_ = skip_spaces(rest_.substr(name_end));
        // For a b="1", the bare a is dropped and the next pass starts at b.
        if (!rest_.starts_with('=')) continue;  // a name without a value
        rest_ = skip_spaces(rest_.substr(1));
        if (rest_.empty()) return std::nullopt;
        const char quote = rest_[0];
        if (quote != '"' && quote != '\'') {  // an unquoted value: skipped up to the next space
            rest_.remove_prefix(find_space(rest_));
            continue;
        }
        const std::size_t close = rest_.find(quote, 1);
        if (close == std::string_view::npos) {
            // Emptied so that later calls also return nothing, instead of reading the broken value
            // as names.
            rest_ = {};
            return std::nullopt;
        }
        const Attribute attribute{name, rest_.substr(1, close - 1)};
        rest_.remove_prefix(close + 1);
        return attribute;
    }
}

}  // namespace xml
