#pragma once
#include <QStringList>

class AccountStore;

// What a later launch handed to the running application: an address of the application's own scheme (the
// browser's answer to a sign-in) goes to the account and is never logged, since it carries the sign-in code;
// anything else is logged, cleaned.
void takeHandedOverArguments(const QStringList& arguments, AccountStore& account);
