#pragma once
#include <QColor>
#include <QString>
#include <cstdint>
#include <vector>

#include "territory/territory_types.hpp"

// One row of the territory panel's standings.
struct TerritoryStanding {
    QString name;
    std::uint32_t cells = 0;
    QColor color;
    bool isPlayer = false;
    bool operator==(const TerritoryStanding&) const = default;
};

// Everyone by ground held, most first: the bots in the frame's order, then the player ("You"); equal counts
// keep that order, so a bot tied with the player comes first.
std::vector<TerritoryStanding> territoryStandings(const territory::TerritoryFrame& frame);
