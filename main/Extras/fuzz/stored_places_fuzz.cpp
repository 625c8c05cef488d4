// Reads arbitrary bytes as the values the panels keep in the settings: a panel's place (a member of the
// built-in layout and an extra panel's geometry) and the race countdown's record. Each read either gives a value
// the panels can show (a place within its limits, a race date within the years 1900 to 9999) or nothing, and a
// place that reads is always finite.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Extras/StoredPanelValues.hpp"
#include "Layout/PanelState.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        for (auto member = object.begin(); member != object.end(); ++member) {
            if (const auto state = PanelState::fromJson(member.value()); state && !state->isFinite()) std::abort();
        }
        if (const auto state = PanelState::fromJson(object); state && !state->isFinite()) std::abort();
    }

    const StoredRead<PanelState> place = readStoredPlace(bytes);
    if (place.value && (!place.value->isWithinLimits() || !place.problem.isEmpty())) std::abort();

    const StoredRead<RaceRecord> race = readRaceRecord(bytes);
    if (race.value && (!raceDateWithinLimits(race.value->date) || !race.problem.isEmpty())) std::abort();
    return 0;
}
