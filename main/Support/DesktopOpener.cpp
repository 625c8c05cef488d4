#include "Support/DesktopOpener.hpp"

#include <QProcess>
#include <QStandardPaths>
#include <memory>

#include "Support/Scheduler.hpp"

namespace {

// One opening: answered once, by the opener's end or by the patience running out, whichever comes first.
struct Opening {
    Opened done;
    ScheduledTask patience;

    void settle(bool opened) {
        Opened answer = std::exchange(done, nullptr);
        patience.cancel();
        if (answer) answer(opened);
    }
};

}  // namespace

void openWithDesktop(const QUrl& url, Opened done, Scheduler& scheduler) {
    auto opening = std::make_shared<Opening>();
    opening->done = std::move(done);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !url.isValid()) return opening->settle(false);

    // Without a parent: the object of an opener that still runs when the application ends is left alone, so
    // its process (perhaps the browser it became) is not killed with it.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [opening, process](int code, QProcess::ExitStatus status) {
        opening->settle(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [opening, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        opening->settle(false);
        process->deleteLater();
    });
    // Only a weak hold: the opening lives as long as its process's connections.
    opening->patience = scheduler.after(openerPatienceSeconds, [weak = std::weak_ptr<Opening>(opening)] {
        if (const auto held = weak.lock()) held->settle(true);
    });
    process->start();
}

QString couldNotOpen(const QUrl& url) {
    const bool mail = url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
    return QStringLiteral("Could not open ") + (mail ? url.toString(QUrl::RemoveQuery) : url.toString());
}

void openWithDesktop(const QUrl& url, Opened done) { openWithDesktop(url, std::move(done), mainScheduler()); }
