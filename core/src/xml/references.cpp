// Expanding the references in raw XML text: character references and the five predefined entities only.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "text/utf8.hpp"
#include "xml/pull_reader.hpp"

namespace xml {
namespace {

constexpr std::array<std::pair<std::string_view, char>, 5> PREDEFINED{
    {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}}};

// The XML Char production: tab, line feed, carriage return and the scalar values from U+0020 on, without
// surrogates, U+FFFE and U+FFFF.
bool xml_char(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// "#65" or "#x41" without '&' and ';'.
std::optional<char32_t> character_reference(std::string_view ref) {
    ref.remove_prefix(1);
    int base = 10;
    if (ref.starts_with('x')) {
        base = 16;
        ref.remove_prefix(1);
    }
    if (ref.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : ref) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        if (value > 0x10FFFF) return std::nullopt;  // also keeps the arithmetic from overflowing
    }
    if (!xml_char(value)) return std::nullopt;
    return static_cast<char32_t>(value);
}

}  // namespace

std::optional<std::string> expand_references(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t amp = raw.find('&', i);
        out.append(raw.substr(i, amp == std::string_view::npos ? raw.size() - i : amp - i));
        if (amp == std::string_view::npos) break;
        const std::size_t semi = raw.find(';', amp + 1);
        if (semi == std::string_view::npos) return std::nullopt;
        const std::string_view ref = raw.substr(amp + 1, semi - amp - 1);
        if (ref.starts_with('#')) {
            const auto c = character_reference(ref);
            if (!c) return std::nullopt;
            out += text::encode_utf8(std::u32string_view(&*c, 1));
        } else {
            const auto it = std::find_if(PREDEFINED.begin(), PREDEFINED.end(),
                                         [&](const auto& entity) { return entity.first == ref; });
            if (it == PREDEFINED.end()) return std::nullopt;
            out.push_back(it->second);
        }
        i = semi + 1;
    }
    return out;
}

}  // namespace xml
