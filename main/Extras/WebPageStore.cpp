/*
 * Keeps the submitted text in memory and in the settings, while the base class is given the
 * geometry key and a default place of 0.5, 0.5.
 */
#include "Extras/WebPageStore.hpp"

#include <QLocale>
#include <cmath>
#include <limits>

#include "Support/Settings.hpp"

const QString WebPageStore::key = QStringLiteral("webPage.v1");
const QString WebPageStore::geometryKey = QStringLiteral("webPage.geometry.v1");

namespace {

// The stored text; a number reads as its decimal text, anything else as empty.
QString storedText(const Settings& settings) {
    if (const auto text = settings.text(WebPageStore::key)) return *text;
    // NaN is the fallback that marks "no number stored"; a stored 42 reads as "42".
    const double number = settings.value(SettingKey<double>{WebPageStore::key, std::numeric_limits<double>::quiet_NaN()});
    return std::isnan(number) ? QString() : QString::number(number, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

WebPageStore::WebPageStore(Settings& settings, QObject* parent)
    : PanelGeometryStore(settings, geometryKey, PanelState{0.5, 0.5}, parent), urlString_(storedText(settings_)) {}

void WebPageStore::setUrlString(const QString& text) {
    // Compared before the assignment: saving happens either way, the signal only on a change.
    const bool changed = text != urlString_;
    urlString_ = text;
    settings_.set(key, urlString_);
    if (changed) emit urlStringChanged();
}
