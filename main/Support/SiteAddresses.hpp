#pragma once
#include <QString>
#include <QUrl>

// The product site and the support address of this build, and the pages made from them.
namespace SiteAddresses {

QString site();
QString supportAddress();

}  // namespace SiteAddresses

// The release-notes page of a version: the product site + "/changes/#v" + the version.
QUrl releaseNotesUrl(const QString& site, const QString& version);
