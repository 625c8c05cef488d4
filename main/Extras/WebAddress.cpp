/*
 * Turns typed text into a page address, holding typed addresses and followed links to the same
 * scheme test.
 */
#include "Extras/WebAddress.hpp"

std::optional<QUrl> webAddress(const QString& typed) {
    QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    // "localhost:8080" gains the prefix here, so "localhost" is not read as a scheme.
    if (!text.contains(QStringLiteral("://"))) text.prepend(QStringLiteral("https://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !webPanelMayOpen(url)) return std::nullopt;
    return url;
}

bool webPanelMayOpen(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
