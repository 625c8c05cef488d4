#pragma once
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// The built-in readout panels. The raw value of each is its name as written here; it is how a panel is
// stored in the settings.
enum class PanelID { pace, mileage, incline, power, cadence, heartRate, workout, engine, plan, erg, ftp };

// Every kind, in the order above.
const std::array<PanelID, 11>& allPanelIDs();
QString panelRawValue(PanelID id);
// The kind named by `raw`; nothing for any other text.
std::optional<PanelID> panelIDFromRawValue(QStringView raw);
