/*
 * Turns seconds into stopwatch text, using whole numbers after a single rounding to microseconds.
 */
#include "Extras/StopwatchText.hpp"

#include <cstdio>

#include "util/rounding.hpp"

QString formatStopwatch(double seconds) {
    // NaN fails the comparison too and counts as zero.
    const qint64 micros = seconds > 0 ? rounding::to_int<qint64>(seconds * 1e6) : 0;
    const qint64 s = micros / 1'000'000;
    // For 3725.678 s, s is 3725 and the remaining 678000 microseconds give 67, so the text is
    // "1:02:05.67".
    const qint64 hundredths = micros % 1'000'000 / 10'000;
    const qint64 minutes = s % 3600 / 60;
    const qint64 sec = s % 60;
    char text[48];
    if (s < 3600) {
        std::snprintf(text, sizeof text, "%02lld:%02lld.%02lld", static_cast<long long>(minutes),
                      static_cast<long long>(sec), static_cast<long long>(hundredths));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(minutes), static_cast<long long>(sec), static_cast<long long>(hundredths));
    }
    return QString::fromLatin1(text);
}
