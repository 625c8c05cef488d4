#include "App/HandedOverArguments.hpp"

#include <QUrl>

#include "Account/AccountStore.hpp"
#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"

void takeHandedOverArguments(const QStringList& arguments, AccountStore& account) {
    QStringList others;
    for (const QString& argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (AccountStore::isCallback(url)) account.receiveCallback(url);
        else others << argument;
    }
    appInfo("app", QStringLiteral("A later launch handed over: %1").arg(cleanOutsideText(others.join(u' '))));
}
