#pragma once
// The two text forms every readout shares.
#include <QString>

// Minutes and seconds per mile ("08:56"); "—" for a speed that is not above zero.
QString pacePerMile(double speedMps);
// "mm:ss" below an hour, "h:mm:ss" from then on; the seconds are cut, not rounded.
QString elapsedString(double seconds);
