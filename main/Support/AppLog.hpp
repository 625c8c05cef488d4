#pragma once
#include <QString>

#include "logging/logging.hpp"

// The application logs through the same road as the core: the installed sink (the session log) receives
// every record of level Info or more severe. `target` is a short word such as "app" or "usage".
void appLog(logging::LogLevel level, const char* target, const QString& message);

inline void appInfo(const char* target, const QString& message) { appLog(logging::LogLevel::Info, target, message); }
inline void appWarn(const char* target, const QString& message) { appLog(logging::LogLevel::Warn, target, message); }
inline void appError(const char* target, const QString& message) { appLog(logging::LogLevel::Error, target, message); }
