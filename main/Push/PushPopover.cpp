/*
 * Turns the workout waiting in the sensor store into what the popover shows, and the popover's
 * keys into calls on the stores. `pendingChanged` takes the recording and the values computed from
 * it, while the status, job and first key are worked out from the stores at each read, so one
 * `changed` signal refreshes them together. The keys do nothing without a recording. On the way
 * out the equipment report has to be built before `finish` clears the verdicts it is made from.
 */
#include "Push/PushPopover.hpp"

#include <QVariantMap>

#include "Account/AccountStore.hpp"
#include "Push/PushSummary.hpp"
#include "Push/TcxFile.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/FileOps.hpp"
#include "Support/Graphemes.hpp"
#include "equipment/equipment_log.hpp"
#include "recording/workout_recording.hpp"

// Only `pendingPushChanged` rebuilds the cached summary; the other signals just make the view read
// its properties again.
PushPopover::PushPopover(Dependencies dependencies, QObject* parent) : QObject(parent), deps_(std::move(dependencies)) {
    SensorStore& sensors = deps_.sensors;
    connect(&sensors, &SensorStore::pendingPushChanged, this, &PushPopover::pendingChanged);
    connect(&sensors, &SensorStore::pushStatusChanged, this, &PushPopover::changed);
    connect(&sensors, &SensorStore::journalNoticeChanged, this, &PushPopover::changed);
    connect(&sensors, &SensorStore::shareEquipmentReportsChanged, this, &PushPopover::changed);
    if (AccountStore* account = deps_.account) {
        connect(account, &AccountStatus::statusChanged, this, &PushPopover::changed);
        connect(account, &AccountStore::statusTextChanged, this, &PushPopover::changed);
        connect(account, &AccountStore::busyChanged, this, &PushPopover::changed);
        connect(account, &AccountStore::userChanged, this, &PushPopover::changed);
        connect(account, &AccountStore::jobChanged, this, &PushPopover::changed);
    }
    // `equipmentShown` depends on the number of rows, so a change of the count has to reach the
    // view as `changed` too.
    connect(&equipment_, &EquipmentVerdicts::countChanged, this, &PushPopover::changed);
    // A workout may already be waiting when the popover is made, and no signal would announce it.
    pendingChanged();
}

PushPopover::~PushPopover() = default;

// Runs for a new workout, for one that is gone, and for a repeated signal about the same one, so
// the values of the previous workout are cleared first.
void PushPopover::pendingChanged() {
    recording_ = deps_.sensors.pendingPush();
    rows_.clear();
    tcxFileName_.clear();
    workoutId_.clear();
    if (recording_) {
        const recording::WorkoutPushPayload payload = recording_->payload();
        for (const PushRow& row : pushSummaryRows(payload, recording_->ftp_estimate(), deps_.sensors.pendingLostSeconds())) {
            rows_.append(QVariantMap{{QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}});
        }
        tcxFileName_ = suggestedTcxName(payload);
        // The id is the key of the note. A repeated signal for the same workout finds its id in
        // `notes_` and keeps the text typed so far; another id replaces the whole map, which holds
        // it to one note.
        workoutId_ = QString::fromStdString(recording_->workout_id());
        // A workout restored at launch brings the note typed for it.
        if (!notes_.contains(workoutId_)) notes_ = {{workoutId_, QString::fromStdString(recording_->note())}};
        equipment_.setDevices(deps_.sensors.equipment()->workout_devices());
    }
    // Emitted once all the fields agree, because the view reads them back when the signal arrives.
    emit changed();
    emit noteChanged();
}

QString PushPopover::note() const { return notes_.value(workoutId_); }

// The text is cut before it is compared, so a character added behind a full note of 2000 gives the
// same kept text, and nothing is stored or signalled.
void PushPopover::setNote(const QString& text) {
    if (!recording_) return;
    const QString kept = leadingGraphemes(text, noteLimit);
    if (notes_.size() == 1 && notes_.contains(workoutId_) && notes_.value(workoutId_) == kept) return;
    notes_ = {{workoutId_, kept}};
    deps_.sensors.setPendingNote(kept);
    emit noteChanged();
}

// False without an account store, so code that has seen true here may use `deps_.account` without
// a null check.
bool PushPopover::signedIn() const { return deps_.account && deps_.account->signedIn(); }

// The ids are compared because the account's job may belong to another workout. The answer points
// at the job and is no copy: callers read it at once and do not keep it.
const account::APIJob* PushPopover::jobOfThisWorkout() const {
    if (!deps_.account || !recording_) return nullptr;
    const auto& job = deps_.account->job();
    return job && job->workout_id == recording_->workout_id() ? &*job : nullptr;
}

// Only an https address of the finished upload opens: the server's text never starts another kind of program.
std::optional<QUrl> PushPopover::activityUrl() const {
    // Strict parsing refuses a malformed address instead of repairing it, and one without a host
    // is refused as well.
    const account::APIJob* job = jobOfThisWorkout();
    if (!job || job->status != "complete" || !job->strava_activity_url) return std::nullopt;
    const QUrl url(QString::fromStdString(*job->strava_activity_url), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
    return url;
}

QString PushPopover::statusLine() const {
    const QString status = signedIn() ? deps_.account->status() : deps_.sensors.pushStatus();
    // While the workout is not on disk, the rider learns it before anything else: pushing it or saving a TCX
    // keeps it when the application ends.
    const QString trouble = recording_ ? deps_.sensors.pendingTrouble() : QString();
    // With both texts the trouble gets its own line above the status: "not saved" and "sending"
    // become "NOT SAVED", then "SENDING".
    if (trouble.isEmpty()) return status.toUpper();
    return (status.isEmpty() ? trouble : trouble + u'\n' + status).toUpper();
}

bool PushPopover::working() const {
    if (!signedIn()) return false;
    const account::APIJob* job = jobOfThisWorkout();
    // A job Strava never finished is no longer followed: it shows no progress.
    return deps_.account->busy() || (job && job->is_uploading() && deps_.account->followingJob());
}

// The order of the checks decides. A job for this workout comes before any push key, so a workout
// already handed over is not offered again: its key is the Strava link or none. Without a job, a
// connected Strava wins over a webhook, and with neither the key is `StravaKey`.
PushPopover::FirstKey PushPopover::firstKey() const {
    if (!recording_) return FirstKey::None;
    if (!signedIn()) return FirstKey::PushToWebhook;
    if (jobOfThisWorkout()) return activityUrl() ? FirstKey::ViewOnStrava : FirstKey::None;
    // Until the user has loaded, where a push could go is unknown; the status line tells why it waits.
    if (!deps_.account->hasUser()) return FirstKey::None;
    if (deps_.account->stravaConnected()) return FirstKey::PushToStrava;
    return deps_.account->webhookConfigured() ? FirstKey::Push : FirstKey::StravaKey;
}

bool PushPopover::doneOffered() const { return signedIn() && jobOfThisWorkout(); }

bool PushPopover::equipmentShown() const { return recording_ && signedIn() && equipment_.count() > 0; }

bool PushPopover::shareEquipmentReports() const { return deps_.sensors.shareEquipmentReports(); }

void PushPopover::setShareEquipmentReports(bool on) { deps_.sensors.setShareEquipmentReports(on); }

QUrl PushPopover::tcxFolder() const {
    return QUrl::fromLocalFile(
        FileOps::firstExistingFolder({QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation}));
}

void PushPopover::dismissTcxFailure() {
    if (tcxFailure_.isEmpty()) return;
    tcxFailure_.clear();
    emit tcxFailureChanged();
}

// The outcome is counted when the key is pressed, whatever the answer will be. The workout stays
// pending here, so that its job can be followed until `done` or `trash`.
void PushPopover::pushToAccount() {
    if (!recording_ || !deps_.account) return;
    deps_.account->push(recording_);
    if (deps_.outcome) deps_.outcome(usage::UsageOutcome::Pushed);
    sendEquipmentReport();
}

void PushPopover::pushToWebhook() {
    if (!recording_) return;
    deps_.sensors.pushPendingWorkout();
    if (deps_.outcome) deps_.outcome(usage::UsageOutcome::Pushed);
}

// The address is worked out again at the press, so a job that has changed since the key was drawn
// opens nothing stale.
void PushPopover::viewOnStrava() {
    if (const std::optional<QUrl> url = activityUrl(); url && deps_.openUrl) deps_.openUrl(*url);
}

void PushPopover::saveTcx(const QUrl& chosen) {
    if (!recording_) return;
    // A saved file and an answer that names no local file both come back as no failure, so either
    // one also takes down an earlier alert. The workout stays pending after a save.
    const QString failure = TcxFile::save(*recording_, chosen).value_or(QString());
    if (failure == tcxFailure_) return;
    tcxFailure_ = failure;
    emit tcxFailureChanged();
}

void PushPopover::trash() {
    if (!recording_) return;
    if (signedIn()) {
        // Has to come before `finish`, which clears the verdicts and discards the workout.
        sendEquipmentReport();
        if (deps_.outcome) deps_.outcome(usage::UsageOutcome::Trashed);
        finish();
        return;
    }
    if (deps_.outcome) deps_.outcome(usage::UsageOutcome::Trashed);
    deps_.sensors.discardPendingPush();
    if (deps_.close) deps_.close();
}

// Counts no outcome and sends no equipment report, since `pushToAccount` does both when the push
// begins.
void PushPopover::done() {
    if (recording_) finish();
}

void PushPopover::finish() {
    // Verdicts are kept by device id and outlive a workout, so without this the next one would
    // open with these answers.
    equipment_.clear();
    // The workout goes before its job: a job forgotten while its workout still waits is the account letting go
    // of it, which the window answers by finishing the workout.
    deps_.sensors.discardPendingPush();
    if (deps_.account) deps_.account->forgetJob();
    if (deps_.close) deps_.close();
}

// The report is built before it is sent, so later edits never change a report on its way.
void PushPopover::sendEquipmentReport() {
    // Listed afresh, so the report covers the devices the log holds now and not those it held at
    // the last `pendingChanged`.
    equipment_.setDevices(deps_.sensors.equipment()->workout_devices());
    const std::optional<std::string> report = deps_.sensors.equipmentReport(equipment_.verdicts());
    if (report && deps_.sendEquipmentReport) deps_.sendEquipmentReport(QByteArray::fromStdString(*report));
}

