#pragma once
#include <QByteArray>
#include <functional>
#include <optional>

#include "Account/AccountError.hpp"

// What the territory game needs of the account: whether the user is signed in, and the saved board loaded and
// saved at the account server. Answers arrive later on the main thread; a load answers nothing when the
// account holds no board yet.
class TerritoryAccount {
public:
    using Loaded = std::function<void(AccountResult<std::optional<QByteArray>>)>;
    using Saved = std::function<void(AccountResult<Unit>)>;

    virtual ~TerritoryAccount() = default;
    virtual bool signedIn() const = 0;
    virtual void loadTerritory(Loaded done) = 0;
    virtual void saveTerritory(const QByteArray& board, Saved done) = 0;
};
