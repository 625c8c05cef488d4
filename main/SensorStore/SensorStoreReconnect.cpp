// Giving up on links that did not come back in time; the workout tick asks for this.
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "links/link_supervisor.hpp"

void SensorStore::giveUpOnExpiredLinks() {
    for (const std::string& key : links_->expired(now())) {
        const std::optional<DeviceId> id = canonicalDeviceId(QString::fromStdString(key));
        if (!id || !connectedIDs_.contains(*id)) continue;
        const QString name = nameOr(*id, QStringLiteral("sensor"));
        const auto minutes = static_cast<qint64>(links::link_give_up_seconds() / 60.0);
        appWarn("ble", QStringLiteral("%1 didn't come back in %2 minutes").arg(name).arg(minutes));
        central_.cancelConnection(*id);
        clearPeripheralConnection(*id, QStringLiteral("Lost %1").arg(name), false);
    }
}
