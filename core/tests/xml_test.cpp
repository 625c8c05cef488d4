// The XML pull reader: events in document order, faults with their place, raw attributes, references.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "xml/pull_reader.hpp"

namespace {

// Every event up to Eof or the first fault, in a compact form: "<a>", "</a>", "<a/>", "text:...", ...
std::vector<std::string> events(std::string_view document) {
    xml::PullReader reader(document);
    std::vector<std::string> out;
    // The cap turns a reader that never reaches Eof or a fault into a failed test instead of a
    // hang.
    for (int guard = 0; guard < 1000; ++guard) {
        const auto event = reader.next();
        if (!event.ok()) {
            out.push_back("error: " + event.error().description);
            return out;
        }
        const auto& e = event.value();
        const std::string name(e.name), text(e.text);
        switch (e.kind) {
            case xml::EventKind::Start: out.push_back("<" + name + ">"); break;
            case xml::EventKind::End: out.push_back("</" + name + ">"); break;
            case xml::EventKind::Empty: out.push_back("<" + name + "/>"); break;
            case xml::EventKind::Text: out.push_back("text:" + text); break;
            case xml::EventKind::Comment: out.push_back("comment:" + text); break;
            case xml::EventKind::CData: out.push_back("cdata:" + text); break;
            case xml::EventKind::Declaration: out.push_back("declaration"); break;
            case xml::EventKind::Instruction: out.push_back("instruction:" + text); break;
            case xml::EventKind::DocType: out.push_back("doctype"); break;
            // Eof leaves no entry, which is why the empty document is expected to give an empty
            // list.
            case xml::EventKind::Eof: return out;
        }
    }
    // ADD_FAILURE records the failure and lets the function go on; an ASSERT macro would not
    // compile here, as it returns without a value.
    ADD_FAILURE() << "no end";
    return out;
}

using Events = std::vector<std::string>;

// Pulls until next() comes back empty. The value loses its quotes but nothing else: a=" 0.5 "
// gives "a= 0.5 ".
std::vector<std::string> attributes(std::string_view raw) {
    xml::Attributes list(raw);
    std::vector<std::string> out;
    while (const auto a = list.next()) out.push_back(std::string(a->name) + "=" + std::string(a->raw_value));
    return out;
}

}  // namespace

// Lines and columns count from 1 and give the start of the markup at fault: in <a></b> the start
// tag fills columns 1 to 3, so the wrong end tag is at column 4. An element still open at the end
// is reported at the end of the text instead: <a><b/> is 7 characters long, which gives column 8.
TEST(XmlPullReader, EventsInDocumentOrder) {
    struct Case {
        const char* document;
        Events expected;
    };
    // A ">" within quotes does not end a tag, but a "<" inside a tag is a fault even within
    // quotes. A missing ">" is reported ahead of a missing name, so "a < b" and "a < b>" fail with
    // different texts. A leading UTF-8 byte order mark yields no event.
    const Case cases[] = {
        {"<a x=\"1\"><b/>hi</a>", {"<a>", "<b/>", "text:hi", "</a>"}},
        {"\xEF\xBB\xBF<a/>", {"<a/>"}},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", {"declaration", "text:\n", "<a/>"}},
        {"<?xml-stylesheet href=\"s\"?><a/>", {"instruction:xml-stylesheet href=\"s\"", "<a/>"}},
        {"<!-- c --><a><![CDATA[<x>&]]></a>", {"comment: c ", "<a>", "cdata:<x>&", "</a>"}},
        {"<!DOCTYPE a [<!ENTITY e \"x>y\"> <!-- ] > -->]><a>&e;</a>", {"doctype", "<a>", "text:&e;", "</a>"}},
        {"<a x=\"1>2\" y='\"'/>", {"<a/>"}},
        {"<a></a  >", {"<a>", "</a>"}},
        {"<p:a></p:a>", {"<p:a>", "</p:a>"}},
        {"<a/>tail<b/>", {"<a/>", "text:tail", "<b/>"}},
        {"", {}},
        {"just text", {"text:just text"}},
        // Faults, after everything before them was delivered.
        {"<a></b>", {"<a>", "error: expected </a>, found </b> at line 1, column 4"}},
        {"<a></A>", {"<a>", "error: expected </a>, found </A> at line 1, column 4"}},
        {"</a>", {"error: unexpected </a> with no element open at line 1, column 1"}},
        {"<a>", {"<a>", "error: <a> is not closed at line 1, column 4"}},
        {"<a><b/>", {"<a>", "<b/>", "error: <a> is not closed at line 1, column 8"}},
        {"<a x=\"1\"", {"error: tag is not closed at line 1, column 1"}},
        {"<a x=\"1", {"error: tag is not closed at line 1, column 1"}},
        {"<a/><a <b/>", {"<a/>", "error: '<' inside a tag at line 1, column 5"}},
        {"<a x=\"</a>\"/>", {"error: '<' inside a tag at line 1, column 1"}},
        {"<a></a", {"<a>", "error: end tag is not closed at line 1, column 4"}},
        {"<a></a <b>", {"<a>", "error: end tag is not closed at line 1, column 4"}},
        {"<a></a b>", {"<a>", "error: unexpected text in the end tag </a> at line 1, column 4"}},
        {"<!-- x", {"error: comment is not closed at line 1, column 1"}},
        {"<![CDATA[ x", {"error: CDATA section is not closed at line 1, column 1"}},
        {"<?pi", {"error: processing instruction is not closed at line 1, column 1"}},
        {"<!DOCTYPE a [ <!ENTITY e \"]>\"", {"error: document type is not closed at line 1, column 1"}},
        {"<!ELEMENT a>", {"error: unknown markup after \"<!\" at line 1, column 1"}},
        {"a < b", {"text:a ", "error: tag is not closed at line 1, column 3"}},
        {"a < b>", {"text:a ", "error: tag without a name at line 1, column 3"}},
        {"<>", {"error: tag without a name at line 1, column 1"}},
        {"<a></>", {"<a>", "error: end tag without a name at line 1, column 4"}},
        {"<a>\n  <b>\n</a>", {"<a>", "text:\n  ", "<b>", "text:\n", "error: expected </b>, found </a> at line 3, column 1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(events(c.document), c.expected) << c.document;
}

// The reader stays at its fault: the well-formed <c/> behind </b> is not delivered, and a further
// call gives the same text. The offset counts from 0, so 3 is the same place as column 4.
TEST(XmlPullReader, FaultIsFinal) {
    xml::PullReader reader("<a></b><c/>");
    EXPECT_TRUE(reader.next().ok());
    const auto first = reader.next();
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error().offset, 3u);
    const auto again = reader.next();
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().description, first.error().description);
}

// The attributes are the untouched stretch between the name and the closing "/>" or ">": the
// leading blank and both kinds of quote stay, and &#49; is not expanded. Splitting is the work of
// xml::Attributes, expanding that of expand_references.
TEST(XmlPullReader, TagNamesAndRawAttributeText) {
    xml::PullReader reader("<zwo:SteadyState Duration=\"60\" Power='0.5'/><w a=\"&#49;\">");
    auto event = reader.next();
    ASSERT_TRUE(event.ok());
    EXPECT_EQ(event->kind, xml::EventKind::Empty);
    EXPECT_EQ(event->name, "zwo:SteadyState");
    EXPECT_EQ(xml::local_name(event->name), "SteadyState");
    EXPECT_EQ(event->attributes, " Duration=\"60\" Power='0.5'");
    event = reader.next();
    ASSERT_TRUE(event.ok());
    EXPECT_EQ(event->kind, xml::EventKind::Start);
    EXPECT_EQ(event->attributes, " a=\"&#49;\"");
}

// The cut is at the first colon, so "p:q:a" keeps "q:a". An empty prefix is dropped too, and a
// name without a colon comes back whole.
TEST(XmlPullReader, LocalNames) {
    EXPECT_EQ(xml::local_name("a"), "a");
    EXPECT_EQ(xml::local_name("p:a"), "a");
    EXPECT_EQ(xml::local_name("p:q:a"), "q:a");
    EXPECT_EQ(xml::local_name(":a"), "a");
}

// A malformed attribute does not end the list: an unquoted a=1 is passed over and the b after it
// is still found. An unclosed quote yields nothing for its attribute. Of two attributes with the
// same name both come out, so a caller that wants one has to choose.
TEST(XmlAttributes, WrittenOrderRawValuesMalformedSkipped) {
    struct Case {
        const char* raw;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {" a=\"1\" b='2'", {"a=1", "b=2"}},
        {"\n\ta = \"1\"\r\n", {"a=1"}},
        {" a=\"x&amp;y\"", {"a=x&amp;y"}},
        {" a=\" 0.5 \"", {"a= 0.5 "}},
        {" a=\"1\" a=\"2\"", {"a=1", "a=2"}},
        {" p:Power=\"0.5\"", {"p:Power=0.5"}},
        {" a=\"1\"b=\"2\"", {"a=1", "b=2"}},
        {" checked a=\"1\"", {"a=1"}},
        {" a=1 b=\"2\"", {"b=2"}},
        {" =\"1\" b=\"2\"", {"b=2"}},
        {" a=\"1\" b=\"2", {"a=1"}},
        {" a=", {}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(attributes(c.raw), c.expected) << c.raw;
}

// One bad reference refuses the whole text. Expansion is a single pass: &amp;lt; gives &lt;, which
// is not read again. Refused numbers include 0, the surrogate D800, FFFE and 110000 hex; the
// twenty-digit case exceeds 64 bits and must not wrap round to a valid character.
TEST(XmlReferences, CharacterReferencesAndPredefinedEntitiesOnly) {
    struct Case {
        const char* raw;
        // No value means refused, which differs from the empty string that empty input gives.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a &lt; b &gt; c &amp; d &apos;&quot;", "a < b > c & d '\""},
        {"&#65;&#x42;&#x1F600;&#9;", "AB\xF0\x9F\x98\x80\t"},
        {"&#x00041;", "A"},
        {"&amp;lt;", "&lt;"},
        {"&#0;", std::nullopt},
        {"&#xD800;", std::nullopt},
        {"&#xFFFE;", std::nullopt},
        {"&#x110000;", std::nullopt},
        {"&#99999999999999999999;", std::nullopt},
        {"&#X41;", std::nullopt},
        {"&#;", std::nullopt},
        {"&#x;", std::nullopt},
        {"&#12a;", std::nullopt},
        {"&nbsp;", std::nullopt},
        {"&e;", std::nullopt},
        {"a & b", std::nullopt},
        {"&;", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(xml::expand_references(c.raw), c.expected) << c.raw;
}
