#pragma once
#include <QString>
#include <QUrl>
#include <optional>

// The value of the first query item named `name` of an address the browser handed back, decoded; none when
// the address has no query, no such item, or the first such item carries no value.
std::optional<QString> firstQueryValue(const QUrl& url, const QString& name);
