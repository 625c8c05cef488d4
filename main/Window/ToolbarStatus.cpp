/*
 * Derives the toolbar's titles and flags from the sensor store and the account at each read,
 * keeping no copies. The source signals are all forwarded as the one changed signal, so a single
 * change makes QML read all five properties again. Either source may be null; one that is given
 * must outlive this object, which holds plain pointers.
 */
#include "Window/ToolbarStatus.hpp"

#include "Account/AccountStatus.hpp"
#include "Popovers/ToolbarKeyTitles.hpp"
#include "SensorStore/SensorStore.hpp"

ToolbarStatus::ToolbarStatus(const SensorStore* sensors, const AccountStatus* account, QObject* parent)
    : QObject(parent), sensors_(sensors), account_(account) {
    if (sensors_) {
        connect(sensors_, &SensorStore::peripheralsChanged, this, &ToolbarStatus::changed);
        connect(sensors_, &SensorStore::linkedIDsChanged, this, &ToolbarStatus::changed);
        connect(sensors_, &SensorStore::pendingPushChanged, this, &ToolbarStatus::changed);
    }
    if (account_) connect(account_, &AccountStatus::statusChanged, this, &ToolbarStatus::changed);
}

QString ToolbarStatus::devicesTitle() const {
    // Without a store the same function gets empty lists, so the title for no devices is worded in
    // one place.
    return sensors_ ? deviceKeyTitle(sensors_->peripherals(), sensors_->linkedIDs()) : deviceKeyTitle({}, {});
}

// A link waiting while Bluetooth is unavailable is not shown as connected.
bool ToolbarStatus::anyConnected() const { return sensors_ && !sensors_->linkedIDs().isEmpty(); }

bool ToolbarStatus::pushPending() const { return sensors_ && sensors_->hasPendingPush(); }

QString ToolbarStatus::accountTitle() const {
    return account_ ? accountKeyTitle(account_->state(), account_->email())
                    : accountKeyTitle(AccountState::notConfigured, {});
}

bool ToolbarStatus::signedIn() const { return account_ && account_->signedIn(); }
