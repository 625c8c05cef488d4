/*
 * Forwards the territory game's board requests to the account endpoints, callback included, and
 * answers the sign-in question from the quit state; both are held by reference and must outlive
 * it.
 */
#include "TerritoryPanel/AccountTerritory.hpp"

#include "Account/AccountEndpoints.hpp"
#include "Support/QuitSeams.hpp"

AccountTerritory::AccountTerritory(AccountEndpoints& endpoints, const AccountQuitState& status)
    : endpoints_(endpoints), status_(status) {}

bool AccountTerritory::signedIn() const { return status_.signedIn(); }

void AccountTerritory::loadTerritory(Loaded done) { endpoints_.loadTerritory(std::move(done)); }

void AccountTerritory::saveTerritory(const QByteArray& board, Saved done) {
    endpoints_.saveTerritory(board, std::move(done));
}
