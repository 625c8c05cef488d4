#pragma once
#include "Support/Settings.hpp"

// Whether distances are shown in kilometres (true) or miles: one setting, read by the panels, the landscape
// scene and the setup sheet.
inline const SettingKey<bool> distanceUnitKmKey{QStringLiteral("distanceUnitKm"), false};
