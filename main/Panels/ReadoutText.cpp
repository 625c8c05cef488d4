/*
 * Reduces a speed or a time to whole seconds, then splits them by integer division into clock
 * fields.
 */
#include "Panels/ReadoutText.hpp"

#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <limits>

#include "PlanText/PlanText.hpp"
#include "util/rounding.hpp"

namespace {

// Seconds cut toward zero; NaN reads 0 and values beyond the 64-bit range saturate.
std::int64_t wholeSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    return rounding::to_int<std::int64_t>(std::trunc(seconds));
}

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QString pacePerMile(double speedMps) {
    // The negated test also catches NaN, which fails every comparison, so it gets the dash too.
    if (!(speedMps > 0)) return QStringLiteral("\u2014");
    // At 3 m/s the quotient is 536.448, so 536 s and "08:56". There is no hour field: 0.4 m/s
    // reads "67:03".
    const std::int64_t s = rounding::to_int<std::int64_t>(plan_text::metersPerMile / speedMps);
    return text(fmt::format("{:02d}:{:02d}", s / 60, s % 60));
}

QString elapsedString(double seconds) {
    const std::int64_t s = wholeSeconds(seconds);
    if (s < 3600) return text(fmt::format("{:02d}:{:02d}", s / 60, s % 60));
    return text(fmt::format("{}:{:02d}:{:02d}", s / 3600, (s % 3600) / 60, s % 60));
}
