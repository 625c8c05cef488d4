#pragma once
#include "TerritoryPanel/TerritoryAccount.hpp"

class AccountEndpoints;
class AccountQuitState;

// The territory game's account: the board loaded from and saved to the account server through the account
// store's endpoints, signed in as the account store says.
class AccountTerritory final : public TerritoryAccount {
public:
    AccountTerritory(AccountEndpoints& endpoints, const AccountQuitState& status);

    bool signedIn() const override;
    void loadTerritory(Loaded done) override;
    void saveTerritory(const QByteArray& board, Saved done) override;

private:
    AccountEndpoints& endpoints_;
    const AccountQuitState& status_;
};
