// Giving up on links that did not come back in time; the workout tick asks for this.
#include <cmath>

#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "links/link_supervisor.hpp"
#include "util/rounding.hpp"

void SensorStore::giveUpOnExpiredLinks() {
    for (const std::string& key : links_->expired(now())) {
        const std::optional<DeviceId> id = canonicalDeviceId(QString::fromStdString(key));
        if (!id || !connectedIDs_.contains(*id)) continue;
        const QString name = nameOr(*id, QStringLiteral("sensor"));
        const qint64 minutes = rounding::to_int<qint64>(std::trunc(links::link_give_up_seconds() / 60.0));
        appWarn("ble", QStringLiteral("%1 didn't come back in %2 minutes").arg(name, QString::number(minutes)));
        central_.cancelConnection(*id);
        clearPeripheralConnection(*id, QStringLiteral("Lost %1").arg(name), false);
    }
}
