#pragma once
// How a listed device relates to this application: found and free, already connected at system level by the
// operating system or another application, or being connected or connected by the sensor store.
#include <QObject>

namespace DeviceLinks {
Q_NAMESPACE
enum class DeviceLink { Available, HeldByOther, Mine };
Q_ENUM_NS(DeviceLink)
}  // namespace DeviceLinks

using DeviceLinks::DeviceLink;
