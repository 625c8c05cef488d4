#pragma once
#include <QString>
#include <functional>
#include <memory>

class AccountStore;
class SessionLog;
class SupportServices;
class Usage;

// The build's number ("" when the build has none: a developer's build, which never checks for updates at
// launch).
QString buildNumber();

// Writes a crash report from here on when a fatal signal ends the process (the reports live in the log
// folder); empty reports of sessions that were killed are removed first. A failure is logged, never fatal.
void startCrashReports();

// The support services of the running application, on its account, log, settings and desktop. `quiet` tells
// whether an update offer may show now.
std::unique_ptr<SupportServices> makeSupportServices(Usage& usage, AccountStore& account, SessionLog& log,
                                                     std::function<bool()> quiet);
