/*
 * Looks up the name, glyph and tint of a panel in one constant table, using the numeric value of
 * its `PanelID` as the row number. The rows must therefore follow the order of that enum, with one
 * row for each id.
 */
#include "Panels/PanelKind.hpp"

#include <cstdint>

namespace {

struct Kind {
    const char16_t* name;
    const char16_t* glyph;
    std::uint32_t tint;
};

// Palette: cyan #25E5FF, violet #B06CFF, amber #FFC42E, magenta #FF2E88, lime #7CFF3B.
constexpr Kind kinds[] = {
    {u"Pace", u"\u00BB", 0x25E5FF},       {u"Distance", u"\u25A4", 0xB06CFF}, {u"Incline", u"\u25E4", 0xFFC42E},
    {u"Power", u"\u2261", 0xFF9B2E},      {u"Cadence", u"\u25CD", 0xFF2E88},  {u"Heart rate", u"\u2665", 0xFF4B4B},
    {u"Elapsed", u"\u2605", 0x7CFF3B},    {u"Engine", u"\u25F7", 0x2FE0C8},   {u"Plan", u"\u25A6", 0xFFC42E},
    {u"Erg", u"\u25C8", 0x5C6BFF},        {u"FTP", u"\u25B2", 0x7CFF3B},
};

// The index is not checked: value 3 picks "Power", and a value past the last row would read
// outside the table.
const Kind& kind(PanelID id) { return kinds[static_cast<int>(id)]; }

}  // namespace

QString panelName(PanelID id) { return QString::fromUtf16(kind(id).name); }
QString panelGlyph(PanelID id) { return QString::fromUtf16(kind(id).glyph); }
QColor panelTint(PanelID id) { return QColor::fromRgb(kind(id).tint); }
