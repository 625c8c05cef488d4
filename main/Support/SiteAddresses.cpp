/*
 * Build-time macros supply the addresses; strict parsing turns a malformed release-notes address
 * into an invalid QUrl.
 */
#include "Support/SiteAddresses.hpp"

QString SiteAddresses::site() { return QStringLiteral(PEDALWICK_SITE_URL); }

QString SiteAddresses::supportAddress() { return QStringLiteral(PEDALWICK_SUPPORT_EMAIL); }

QUrl releaseNotesUrl(const QString& site, const QString& version) {
    return QUrl(site + QStringLiteral("/changes/#v") + version, QUrl::StrictMode);
}
