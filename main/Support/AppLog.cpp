/*
 * Hands Qt text to the core's logger as UTF-8, converting it only when the level is enabled.
 */
#include "Support/AppLog.hpp"

void appLog(logging::LogLevel level, const char* target, const QString& message) {
    if (!logging::enabled(level)) return;
    const QByteArray text = message.toUtf8();
    logging::log(level, target, std::string_view(text.constData(), static_cast<size_t>(text.size())));
}
