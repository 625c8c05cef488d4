#pragma once
#include <QStringList>

class AccountStore;

// What a later launch handed to the running application: an argument that begins with the application's scheme
// ("pedalwick:" in any letter case, the browser's answer to a sign-in or a Strava connection) goes to the
// account, well formed or not, and nothing of it is logged, since it may carry the sign-in code; anything else
// is logged, cleaned.
void takeHandedOverArguments(const QStringList& arguments, AccountStore& account);
