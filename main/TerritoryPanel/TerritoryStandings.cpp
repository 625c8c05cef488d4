/*
 * Ranks the bots and the player by ground held, taking both from a single frame and returning rows
 * that are ready to show.
 */
#include "TerritoryPanel/TerritoryStandings.hpp"

#include <algorithm>

#include "TerritoryPanel/TerritoryPalette.hpp"
#include "TerritoryPanel/TerritoryTexts.hpp"

std::vector<TerritoryStanding> territoryStandings(const territory::TerritoryFrame& frame) {
    std::vector<TerritoryStanding> rows;
    rows.reserve(frame.riders.size() + 1);
    for (const territory::TerritoryRider& rider : frame.riders)
        rows.push_back({QString::fromStdString(rider.name), rider.owned_cells, territorypalette::ownerColor(rider.id), false});
    rows.push_back({territorytext::you(), frame.owned_cells, territorypalette::ink, true});
    // Bots with 5 and 9 cells and a player with 9 come out as bot 9, player 9, bot 5; a sort that
    // isn't stable could swap the tied pair.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.cells > b.cells; });
    return rows;
}
