#include "Extras/ExtraPanelID.hpp"

namespace {

struct Entry {
    const char16_t* raw;
    const char16_t* title;
    const char16_t* glyph;
};

constexpr std::array<Entry, 6> entries = {{
    {u"whiteboard", u"Whiteboard", u"\u270E"},
    {u"countdown", u"Countdown", u"\u2691"},
    {u"webPage", u"Web Page", u"\u229E"},
    {u"stopwatch", u"Stopwatch", u"\u25F7"},
    {u"landscape", u"Landscape", u"\u26F0"},
    {u"territory", u"Territory", u"\u25E9"},
}};

const Entry& entry(ExtraPanelID id) { return entries[static_cast<std::size_t>(id)]; }

}  // namespace

const std::array<ExtraPanelID, 6>& allExtraPanelIDs() {
    static const std::array<ExtraPanelID, 6> all = {ExtraPanelID::whiteboard, ExtraPanelID::countdown,
                                                    ExtraPanelID::webPage,    ExtraPanelID::stopwatch,
                                                    ExtraPanelID::landscape,  ExtraPanelID::territory};
    return all;
}

const std::array<ExtraPanelID, 5>& offeredExtraPanelIDs() {
    static const std::array<ExtraPanelID, 5> offered = {ExtraPanelID::whiteboard, ExtraPanelID::countdown,
                                                        ExtraPanelID::webPage, ExtraPanelID::stopwatch,
                                                        ExtraPanelID::landscape};
    return offered;
}

QString extraPanelRawValue(ExtraPanelID id) { return QString::fromUtf16(entry(id).raw); }

std::optional<ExtraPanelID> extraPanelIDFromRawValue(QStringView raw) {
    for (ExtraPanelID id : allExtraPanelIDs()) {
        if (raw == QStringView(entry(id).raw)) return id;
    }
    return std::nullopt;
}

QString extraPanelTitle(ExtraPanelID id) { return QString::fromUtf16(entry(id).title); }
QString extraPanelGlyph(ExtraPanelID id) { return QString::fromUtf16(entry(id).glyph); }
