#include "PlanText/PlanText.hpp"

#include <QStringList>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <initializer_list>
#include <locale.h>

#include "util/rounding.hpp"

namespace plan_text {
namespace {

bool isHorizontalBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalBlank(text[begin])) ++begin;
    while (end > begin && isHorizontalBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

// An optional "+" or "-" and one or more ASCII digits, nothing else, within the signed 64-bit range.
std::optional<std::int64_t> readWhole(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return std::nullopt;
    }
    if (first == last) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last) return std::nullopt;
    return value;
}

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// A decimal (or hexadecimal floating-point, inf, nan) number taking the whole text, read with a point
// whatever the process locale.
std::optional<double> readDecimal(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return std::nullopt;
    const unsigned char lead = static_cast<unsigned char>(bytes.front());
    if (!(lead == '+' || lead == '-' || lead == '.' || (lead >= '0' && lead <= '9') || std::isalpha(lead))) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale());
    if (end != bytes.constData() + bytes.size()) return std::nullopt;
    return value;
}

std::optional<double> parseWithSuffix(const QString& text, std::initializer_list<const char16_t*> suffixes) {
    const QString lowered = trimmed(text).toLower();
    for (const char16_t* suffix : suffixes) {
        const QString s = QString::fromUtf16(suffix);
        if (!lowered.endsWith(s)) continue;
        const auto value = readDecimal(trimmed(lowered.chopped(s.size())));
        if (value && std::isfinite(*value)) return value;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> parseDuration(const QString& text) {
    const QStringList pieces = trimmed(text).split(u':', Qt::KeepEmptyParts);
    std::int64_t numbers[3] = {};
    if (pieces.size() > 3) return std::nullopt;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const auto number = readWhole(pieces[i]);
        if (!number || *number < 0) return std::nullopt;
        numbers[i] = *number;
    }
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
    switch (pieces.size()) {
    case 1:
        minutes = numbers[0];
        break;
    case 2:
        minutes = numbers[0];
        seconds = numbers[1];
        if (seconds > 59) return std::nullopt;
        break;
    default:
        hours = numbers[0];
        minutes = numbers[1];
        seconds = numbers[2];
        if (minutes > 59 || seconds > 59) return std::nullopt;
        break;
    }
    std::int64_t total = 0;
    std::int64_t part = 0;
    if (__builtin_mul_overflow(hours, std::int64_t{3600}, &total)) return std::nullopt;
    if (__builtin_mul_overflow(minutes, std::int64_t{60}, &part)) return std::nullopt;
    if (__builtin_add_overflow(total, part, &total)) return std::nullopt;
    if (__builtin_add_overflow(total, seconds, &total)) return std::nullopt;
    return total;
}

std::optional<double> parseMiles(const QString& text) { return parseWithSuffix(text, {u"miles", u"mile", u"mi"}); }

std::optional<double> parseMeters(const QString& text) {
    return parseWithSuffix(text, {u"meters", u"metres", u"meter", u"metre", u"m"});
}

std::optional<double> parseUntilMiles(const QString& text) {
    const QString lowered = trimmed(text).toLower();
    if (!lowered.startsWith(u"to ")) return std::nullopt;
    const QString rest = trimmed(lowered.mid(3));
    if (const auto miles = parseMiles(rest)) return miles;
    const auto bare = readDecimal(rest);
    if (bare && std::isfinite(*bare)) return bare;
    return std::nullopt;
}

QString formatDuration(std::int64_t seconds) {
    const std::int64_t minutes = (seconds % 3600) / 60;
    const std::int64_t rest = seconds % 60;
    if (seconds < 3600) return QString::fromStdString(fmt::format("{}:{:02d}", minutes, rest));
    return QString::fromStdString(fmt::format("{}:{:02d}:{:02d}", seconds / 3600, minutes, rest));
}

QString formatMiles(double miles) {
    std::string text = fmt::format("{:.3f}", miles);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return QString::fromStdString(text);
}

QString formatMeters(double meters) {
    if (std::isfinite(meters) && meters == std::round(meters)) {
        // Beyond the 64-bit range the whole digits are still a plain JSON number.
        if (std::fabs(meters) < 9.2e18) return QString::number(rounding::to_int<std::int64_t>(meters));
        return QString::fromStdString(fmt::format("{:.0f}", meters));
    }
    return QString::fromStdString(fmt::format("{:.1f}", meters));
}

}  // namespace plan_text
