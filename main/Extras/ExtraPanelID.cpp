/*
 * Keeps each extra panel's fixed texts and usage value in one table, which the lookups read by id.
 * The raw string is the key for finding an id again, by a search through the same table.
 */
#include "Extras/ExtraPanelID.hpp"

namespace {

struct Entry {
    const char16_t* raw;
    const char16_t* title;
    const char16_t* glyph;
    usage::UsagePanel usage;
};

// The row order is binding: entry() uses the id's numeric value as the index, so a row out of step
// with the enum would give a panel another one's texts.
constexpr std::array<Entry, 6> entries = {{
    {u"whiteboard", u"Whiteboard", u"\u270E", usage::UsagePanel::Whiteboard},
    {u"countdown", u"Countdown", u"\u2691", usage::UsagePanel::Countdown},
    {u"webPage", u"Web Page", u"\u229E", usage::UsagePanel::WebPage},
    {u"stopwatch", u"Stopwatch", u"\u25F7", usage::UsagePanel::Stopwatch},
    {u"landscape", u"Landscape", u"\u26F0", usage::UsagePanel::Landscape},
    {u"territory", u"Territory", u"\u25E9", usage::UsagePanel::Territory},
}};

// There is no bounds check, so `id` must be one of the enumerators that have a row.
const Entry& entry(ExtraPanelID id) { return entries[static_cast<std::size_t>(id)]; }

}  // namespace

const std::array<ExtraPanelID, 6>& allExtraPanelIDs() {
    static const std::array<ExtraPanelID, 6> all = {ExtraPanelID::whiteboard, ExtraPanelID::countdown,
                                                    ExtraPanelID::webPage,    ExtraPanelID::stopwatch,
                                                    ExtraPanelID::landscape,  ExtraPanelID::territory};
    return all;
}

// The full list less territory, which still has its row and is still found by its raw value.
const std::array<ExtraPanelID, 5>& offeredExtraPanelIDs() {
    static const std::array<ExtraPanelID, 5> offered = {ExtraPanelID::whiteboard, ExtraPanelID::countdown,
                                                        ExtraPanelID::webPage, ExtraPanelID::stopwatch,
                                                        ExtraPanelID::landscape};
    return offered;
}

QString extraPanelRawValue(ExtraPanelID id) { return QString::fromUtf16(entry(id).raw); }

// The match is exact, including case: "webPage" is found, "webpage" gives nullopt, as does an
// empty string.
std::optional<ExtraPanelID> extraPanelIDFromRawValue(QStringView raw) {
    for (ExtraPanelID id : allExtraPanelIDs()) {
        if (raw == QStringView(entry(id).raw)) return id;
    }
    return std::nullopt;
}

QString extraPanelTitle(ExtraPanelID id) { return QString::fromUtf16(entry(id).title); }
QString extraPanelGlyph(ExtraPanelID id) { return QString::fromUtf16(entry(id).glyph); }
usage::UsagePanel extraPanelUsage(ExtraPanelID id) { return entry(id).usage; }
