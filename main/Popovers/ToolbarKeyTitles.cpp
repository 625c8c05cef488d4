/*
 * Builds the titles of the toolbar's device and account keys from their arguments alone, falling
 * back to a plainer title when no usable name is found.
 */
#include "Popovers/ToolbarKeyTitles.hpp"

#include <QStringList>

QString deviceKeyTitle(const QList<BlePeripheral>& peripherals, const QSet<DeviceId>& connected) {
    QStringList words;
    for (const BlePeripheral& peripheral : peripherals) {
        if (!connected.contains(peripheral.id) || !peripheral.name) continue;
        // Only the space splits: a name of spaces alone gives nothing.
        const QStringList pieces = peripheral.name->split(u' ', Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) words << pieces.first();
    }
    if (!words.isEmpty()) return QStringLiteral("Devices · ") + words.join(QStringLiteral(", "));
    // Reached also when devices are connected but none has a usable name: three listed devices
    // then give "Devices (3)".
    if (!peripherals.isEmpty()) return QStringLiteral("Devices (%1)").arg(peripherals.size());
    return QStringLiteral("Devices");
}

QString accountKeyTitle(AccountState state, const QString& email) {
    if (state != AccountState::signedIn) return QStringLiteral("Account");
    const QStringList pieces = email.split(u'@', Qt::SkipEmptyParts);
    // An empty address leaves no pieces, so first() must not be reached.
    if (pieces.isEmpty()) return QStringLiteral("Account");
    return QStringLiteral("Account · ") + pieces.first();
}
