#include "App/HandedOverArguments.hpp"

#include "Account/AccountStore.hpp"
#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"

void takeHandedOverArguments(const QStringList& arguments, AccountStore& account) {
    QStringList others;
    for (const QString& argument : arguments) {
        // Decided on the text alone, before any parsing: an address of the application's scheme may carry a
        // sign-in code however badly it is formed.
        if (!account.receiveCallback(argument)) others << argument;
    }
    appInfo("app", QStringLiteral("A later launch handed over: %1").arg(cleanOutsideText(others.join(u' '))));
}
