/*
 * Scans the decoded query items in order; the first match decides, so `status=&status=ok` gives
 * none for `status`.
 */
#include "Account/CallbackQuery.hpp"

#include <QUrlQuery>

std::optional<QString> firstQueryValue(const QUrl& url, const QString& name) {
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == name) return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
    return std::nullopt;
}
