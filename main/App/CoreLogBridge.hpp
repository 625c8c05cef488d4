#pragma once
#include <QString>

#include "logging/logging.hpp"

// Until the session log exists, core and application log lines go to standard error.
void installCoreLogBridge();

void appLog(logging::LogLevel level, const char* target, const QString& message);
