/*
 * Gathers small facts from around the application as counts in one usage log and moves them to
 * disk and to an uploader. The consent lives in the settings and is mirrored in an atomic flag,
 * which can be tested on any thread. `start` merges the file the last run left, writes the counts
 * back and sets the timers. `send` saves, uploads and, once the upload succeeds, empties the log
 * and saves again. `quitting` writes what is left for the next launch to merge.
 */
#include "Usage/Usage.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSysInfo>
#include <QUuid>

#include "Support/AppPaths.hpp"
#include "Support/AppLog.hpp"
#include "Support/FileOps.hpp"
#include "Support/OutsideText.hpp"
#include "usage/usage_log.hpp"

const SettingKey<bool> Usage::enabledKey{QStringLiteral("shareUsageData"), false};
const QString Usage::installIdKey = QStringLiteral("usageInstallId");
const QString Usage::lastVersionKey = QStringLiteral("usageLastVersion");
const QString Usage::pendingFileName = QStringLiteral("usage-pending.json");

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

Usage::Usage(Settings& settings, Scheduler& scheduler, Environment environment, QObject* parent)
    : QObject(parent),
      settings_(settings),
      scheduler_(scheduler),
      environment_(std::move(environment)),
      log_(usage::UsageLog::create()),
      enabled_(settings.value(enabledKey)) {
    // Whoever writes the consent (this service, the menu), the mirror follows at once.
    settings_.watch(enabledKey.name, this, [this] {
        // Stored before the signal, so that a listener calling `enabled()` reads the new value.
        enabled_.store(settings_.value(enabledKey), std::memory_order_relaxed);
        emit enabledChanged();
    });
}

Usage::~Usage() = default;

// The lambda runs once, on the first call, so the application's version must be set by then; with
// none set, batches carry "dev".
Usage& Usage::shared() {
    static Usage* usage = [] {
        const QString version = QCoreApplication::applicationVersion();
        Environment environment{AppPaths::config(), version.isEmpty() ? QStringLiteral("dev") : version,
                                QSysInfo::productType() + u' ' + QSysInfo::productVersion(),
                                QSysInfo::buildCpuArchitecture()};
        // Kept for the life of the process, as the session log may report problems until its very end.
        return new Usage(Settings::standard(), mainScheduler(), std::move(environment));
    }();
    return *usage;
}

QString Usage::pendingFilePath() const { return environment_.configFolder + u'/' + pendingFileName; }

// Without an install id there is no context and so no batch: `save` then removes the pending file
// and `send` stops.
std::optional<usage::UsageContext> Usage::context() const {
    const std::optional<QString> installId = settings_.text(installIdKey);
    if (!installId) return std::nullopt;
    return usage::UsageContext{utf8(*installId), utf8(environment_.version), utf8(environment_.os), utf8(environment_.cpu)};
}

// Turning sharing off drops the counts in memory and in the pending file but keeps the install id,
// so turning it on again continues under the same id.
void Usage::setEnabled(bool on) {
    settings_.set(enabledKey, on);
    enabled_.store(on, std::memory_order_relaxed);
    if (on) {
        if (!settings_.text(installIdKey)) {
            settings_.set(installIdKey, QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
        }
        appInfo("usage", QStringLiteral("Usage data on"));
    } else {
        log_->clear();
        (void)FileOps::removeFile(pendingFilePath());
        appInfo("usage", QStringLiteral("Usage data off"));
    }
}

void Usage::start() {
    // The old version is read before it is overwritten, and the new one is stored even while
    // sharing is off, so turning sharing on later does not report an update from long ago.
    const std::optional<QString> previous = settings_.text(lastVersionKey);
    settings_.set(lastVersionKey, environment_.version);
    if (!enabled()) return;

    QFile pending(pendingFilePath());
    if (pending.open(QIODevice::ReadOnly)) {
        const QByteArray text = pending.readAll();
        // A read that failed midway is not merged, as its text may be cut short.
        if (pending.error() == QFile::NoError) log_->merge_json(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    }
    log_->launched();
    // With "1.2" stored and "1.3" running this counts an update from 1.2 to 1.3; a first launch
    // has no stored version and counts none.
    if (previous && *previous != environment_.version) log_->updated(utf8(*previous), utf8(environment_.version), true);
    save();
    sendTimer_ = scheduler_.every(sendIntervalSeconds, [this] { send(); });
    firstSend_ = scheduler_.after(firstSendSeconds, [this] { send(); });
}

// Makes the pending file match the log: a batch replaces the file, and no batch removes it, so old
// counts cannot be merged again at the next launch.
void Usage::save() {
    const auto batch = [this]() -> std::optional<std::string> {
        const auto context = this->context();
        return context ? log_->pending_json(*context) : std::nullopt;
    }();
    if (!batch) {
        (void)FileOps::removeFile(pendingFilePath());
        return;
    }
    QDir().mkpath(environment_.configFolder);
    (void)FileOps::writeAtomically(pendingFilePath(), QByteArray::fromStdString(*batch));
}

void Usage::send() {
    if (!enabled()) return;
    const auto context = this->context();
    if (!context) return;
    const std::optional<std::string> batch = log_->pending_json(*context);
    if (!batch || !uploader_) return;
    // Written before the upload, so the counts are still on disk if the process ends before the
    // answer comes.
    save();
    // The answer may come after this object is gone, hence the guarded pointer. An error leaves
    // both the log and the file as they are, and the next `send` tries again.
    uploader_(QByteArray::fromStdString(*batch), [self = QPointer<Usage>(this)](std::optional<QString> error) {
        if (!self) return;
        if (error) {
            appInfo("usage", QStringLiteral("Usage data not sent: ") + cleanOutsideText(*error));
            return;
        }
        self->log_->clear();
        self->save();
    });
}

void Usage::quitting(bool pendingWorkoutKept) {
    if (!enabled()) return;
    // Counted before `save`, so that the outcome is in the file the next launch reads.
    if (!pendingWorkoutKept) log_->workout_outcome(usage::UsageOutcome::Unpushed);
    save();
}

void Usage::panelOpen(usage::UsagePanel panel, double seconds) {
    if (enabled()) log_->panel_open(panel, seconds);
}

// This and the next three calls skip the consent test and reach the log even while sharing is off;
// `workoutEnded` tests it again.
void Usage::workoutStarted() { log_->workout_started(); }

void Usage::overlay(bool on) { log_->overlay(on); }

void Usage::ergWritten() { log_->erg_written(); }

void Usage::gearingWritten() { log_->gearing_written(); }

void Usage::workoutEnded(recording::WorkoutMode mode, bool plan, bool stepChime, double seconds) {
    if (enabled()) log_->workout_ended(mode, plan, stepChime, seconds);
}

void Usage::workoutOutcome(usage::UsageOutcome outcome) {
    if (enabled()) log_->workout_outcome(outcome);
}

void Usage::pushResult(bool ok, const QString& code, std::optional<double> seconds) {
    if (enabled()) log_->push_result(ok, utf8(code), seconds);
}

void Usage::problem(std::string_view target, bool error) {
    // The service logs its own messages under "usage"; leaving that target out keeps it from
    // counting itself.
    if (enabled() && target != "usage") log_->problem(target, error);
}

void Usage::landscapeMinute(quint32 frames, quint32 over20ms, quint32 over33ms) {
    // A minute without a single frame says nothing about smoothness and is dropped.
    if (enabled() && frames != 0) log_->landscape_minute(frames, over20ms, over33ms);
}

void Usage::onboarding(const QString& furthest, bool finished) {
    if (enabled()) log_->onboarding(utf8(furthest), finished);
}
