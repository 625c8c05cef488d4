#pragma once
#include <QString>
#include <QUrl>
#include <optional>

// The page a typed address names: the text trimmed, with "https://" in front when it holds no "://" anywhere.
// Nothing for empty text, text that makes no address, or a scheme other than http and https — the web page
// panel never opens local files or the browser's own pages.
std::optional<QUrl> webAddress(const QString& typed);

// Whether the web page panel follows a link or a redirect to `url` (http and https only).
bool webPanelMayOpen(const QUrl& url);
