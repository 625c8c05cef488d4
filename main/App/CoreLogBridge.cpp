/*
 * Sends log lines to standard error, one line per message with time, level and target.
 * installCoreLogBridge sets the sink at level Info, and appLog feeds Qt text into the same
 * logging::log.
 */
#include "App/CoreLogBridge.hpp"

#include <QDateTime>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

class StderrSink : public logging::LogSink {
public:
    void log(logging::LogLevel level, std::string_view target, std::string_view message) override {
        const QByteArray stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
        std::lock_guard lock(mutex_);
        // The views need not end in a zero byte, so each is printed with its size as the
        // precision.
        std::fprintf(stderr, "%s %-5s [%.*s] %.*s\n", stamp.constData(), logging::level_name(level),
                     static_cast<int>(target.size()), target.data(), static_cast<int>(message.size()),
                     message.data());
    }

private:
    std::mutex mutex_;
};

}  // namespace

void installCoreLogBridge() {
    logging::set_log_sink(std::make_shared<StderrSink>(), logging::LogLevel::Info);
}

void appLog(logging::LogLevel level, const char* target, const QString& message) {
    // Has to outlive the call below, which only gets a view into these bytes.
    const QByteArray text = message.toUtf8();
    logging::log(level, target, std::string_view(text.constData(), static_cast<size_t>(text.size())));
}
