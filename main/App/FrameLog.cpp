/*
 * Writes a time stamp to a file whenever a watched window has swapped a frame. The windows are
 * looked up once, at the call, so the engine must have loaded its root objects by then; a window
 * made later is not watched.
 */
#include "App/FrameLog.hpp"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>

#include "Support/AppLog.hpp"

namespace {

// One file for all windows; a window renders on its own thread, hence the lock.
class FrameFile {
public:
    explicit FrameFile(std::FILE* file) : file_(file) {}
    ~FrameFile() { std::fclose(file_); }
    FrameFile(const FrameFile&) = delete;
    FrameFile& operator=(const FrameFile&) = delete;

    void frameShown() {
        // Taken before the lock, so that waiting for another window's write does not shift the
        // time; lines of two windows can therefore be slightly out of order.
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        const std::lock_guard lock(mutex_);
        std::fprintf(file_, "%.6f\n", now);  // "C" locale: the application never sets LC_NUMERIC
        std::fflush(file_);
    }

private:
    std::mutex mutex_;
    std::FILE* file_;
};

}  // namespace

namespace FrameLog {

void watchFromEnvironment(const QQmlApplicationEngine& engine) {
    const QString path = qEnvironmentVariable("PEDALWICK_FRAME_LOG");
    if (path.isEmpty()) return;
    // Mode "w" empties a file left by an earlier run.
    std::FILE* opened = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!opened) {
        appWarn("app", QStringLiteral("Cannot write the frame log %1").arg(path));
        return;
    }
    // Static, so the lambda below can use it without capturing it.
    static const auto file = std::make_shared<FrameFile>(opened);  // lives as long as the process
    for (QObject* root : engine.rootObjects()) {
        // findChildren returns descendants only, so the root is added separately when it is a
        // window itself.
        QList<QQuickWindow*> windows = root->findChildren<QQuickWindow*>();
        if (auto* window = qobject_cast<QQuickWindow*>(root)) windows.prepend(window);
        for (QQuickWindow* window : windows) {
            // Direct, so the clock is read on the emitting thread at the swap; a queued call would
            // record when the receiver's event loop got round to it.
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { file->frameShown(); },
                             Qt::DirectConnection);
        }
    }
}

}  // namespace FrameLog
