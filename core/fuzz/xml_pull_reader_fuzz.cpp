// The XML pull reader over any text: every event, every attribute, every text expanded.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xml/pull_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    xml::PullReader reader(document);
    for (std::size_t events = 0; events <= size + 1; ++events) {
        const auto event = reader.next();
        if (!event.ok()) return 0;
        if (event->kind == xml::EventKind::Eof) return 0;
        (void)xml::local_name(event->name);
        xml::Attributes attributes(event->attributes);
        while (const auto attribute = attributes.next()) (void)xml::expand_references(attribute->raw_value);
        (void)xml::expand_references(event->text);
    }
    __builtin_trap();  // every event consumes at least one byte, so the loop must end by Eof or a fault
}
