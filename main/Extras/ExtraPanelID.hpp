#pragma once
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

#include "usage/labels.hpp"

// The extra panels, which need no sensor. The raw value of each is its name as written here.
enum class ExtraPanelID { whiteboard, countdown, webPage, stopwatch, landscape, territory };

const std::array<ExtraPanelID, 6>& allExtraPanelIDs();
// Every panel the extras popover offers: all but the territory game, in the order above.
const std::array<ExtraPanelID, 5>& offeredExtraPanelIDs();
QString extraPanelRawValue(ExtraPanelID id);
// The panel named exactly by `raw`; nothing for any other text.
std::optional<ExtraPanelID> extraPanelIDFromRawValue(QStringView raw);
QString extraPanelTitle(ExtraPanelID id);
QString extraPanelGlyph(ExtraPanelID id);
// The panel under which usage sharing counts the time the panel is open.
usage::UsagePanel extraPanelUsage(ExtraPanelID id);
