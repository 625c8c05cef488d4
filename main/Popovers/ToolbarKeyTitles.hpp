#pragma once
// The two computed titles of the toolbar: the Devices key's and the Account key's.
#include <QList>
#include <QSet>
#include <QString>

#include "Account/AccountStatus.hpp"
#include "Bluetooth/BleTypes.hpp"

// "Devices · " and the first word of each connected, named device in the order of `peripherals`; else
// "Devices (" + the number of listed devices + ")"; else "Devices".
QString deviceKeyTitle(const QList<BlePeripheral>& peripherals, const QSet<DeviceId>& connected);

// "Account · " and the part of the e-mail address before its "@" while signed in, else "Account".
QString accountKeyTitle(AccountState state, const QString& email);
