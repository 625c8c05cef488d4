#pragma once
#include <QString>

// A stopwatch time: "mm:ss.hh" below an hour, "h:mm:ss.hh" from an hour on. Hundredths are cut, not rounded,
// and taken from the time rounded to the microsecond first, so that 0.29 s reads "00:00.29" although
// 0.29 × 100 falls just short of 29 in binary. Zero and less read "00:00.00".
QString formatStopwatch(double seconds);
