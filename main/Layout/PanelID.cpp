/*
 * Converts panel kinds to and from the text they are stored under. Both directions read one table
 * indexed by the enumerator's position, so its entries must stand in the enum's order.
 */
#include "Layout/PanelID.hpp"

namespace {
constexpr std::array<const char16_t*, 11> rawValues = {u"pace",      u"mileage", u"incline", u"power",
                                                       u"cadence",   u"heartRate", u"workout", u"engine",
                                                       u"plan",      u"erg",     u"ftp"};
}  // namespace

const std::array<PanelID, 11>& allPanelIDs() {
    static const std::array<PanelID, 11> all = {PanelID::pace,    PanelID::mileage,   PanelID::incline, PanelID::power,
                                                PanelID::cadence, PanelID::heartRate, PanelID::workout, PanelID::engine,
                                                PanelID::plan,    PanelID::erg,       PanelID::ftp};
    return all;
}

QString panelRawValue(PanelID id) { return QString::fromUtf16(rawValues[static_cast<std::size_t>(id)]); }

// The match is exact, including case: "heartRate" finds a kind, "heartrate" gives nothing.
std::optional<PanelID> panelIDFromRawValue(QStringView raw) {
    for (PanelID id : allPanelIDs()) {
        if (raw == QStringView(rawValues[static_cast<std::size_t>(id)])) return id;
    }
    return std::nullopt;
}
