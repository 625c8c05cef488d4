/*
 * Runs the plan part of the workout popover: listing files, starting a plan, asking before a
 * deletion and storing the FTP. Built-in plans and files both end in start, which checks the fit
 * and then hands over to the start confirmation. A deletion takes two steps, askDelete and
 * answerDelete, with the path held in between. Load and fit problems go to the error text, a
 * failed deletion to the alert.
 */
#include "Popovers/PlanSection.hpp"

#include "PlanLibrary/PlanLibrary.hpp"
#include "Popovers/PopoverSeams.hpp"
#include "Popovers/PopoverTexts.hpp"
#include "Support/AppLog.hpp"
#include "Support/FileOps.hpp"
#include "Support/OutsideText.hpp"
#include "Support/Settings.hpp"
#include "Workout/StartConfirmation.hpp"

PlanSection::PlanSection(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      controls_(dependencies.controls),
      confirmation_(dependencies.confirmation),
      settings_(dependencies.settings),
      folderOf_(dependencies.folder ? std::move(dependencies.folder) : [] { return PlanLibrary::directory(); }),
      trash_(dependencies.trash ? std::move(dependencies.trash) : Trash(&FileOps::moveToTrash)),
      files_(dependencies.controls),
      builtins_(dependencies.controls) {
    // commitFtp relies on this watch: it sends no signal of its own after storing a value.
    settings_.watch(PlanLibrary::ftpKey.name, this, [this] { emit ftpChanged(); });
}

QString PlanSection::emptyText() const { return PopoverTexts::noPlanFiles; }

QString PlanSection::ftpText() const {
    const qint64 ftp = settings_.value(PlanLibrary::ftpKey);
    return ftp >= 1 ? QString::number(ftp) : QString();
}

QUrl PlanSection::folder() const { return QUrl::fromLocalFile(folderOf_()); }

QString PlanSection::deleteInformative() const { return PopoverTexts::deleteInformative; }

void PlanSection::reload() {
    files_.setPaths(PlanLibrary::list(folderOf_(), true));
    emit filesChanged();
    // Clears an earlier error, so a caller that wants to report one has to set it after reload.
    setError({});
}

void PlanSection::start(std::shared_ptr<plan::WorkoutPlan> plan) {
    if (!plan) return;
    if (!controls_.fits(*plan)) {
        setError(PopoverTexts::wrongSport(plan->sport()));
        return;
    }
    WorkoutControls& controls = controls_;
    // The callback holds the controls and a share of the plan, not this section, so the plan stays
    // alive until the request is done with it.
    confirmation_.request([&controls, plan] { controls.startWorkout(plan); });
    setError({});
    // Tells that the request was handed over, not that startWorkout has run.
    emit planStarted();
}

void PlanSection::startBuiltin(int row) {
    const auto& plans = BuiltinPlansModel::plans();
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (row >= 0 && std::size_t(row) < plans.size()) start(plans[std::size_t(row)]);
}

void PlanSection::startFile(const QString& path) {
    auto loaded = PlanLibrary::load(path, settings_);
    if (!loaded.ok()) {
        setError(QString::fromStdString(loaded.error().message()));
        return;
    }
    start(std::move(loaded).value());
}

void PlanSection::openFile(const QUrl& url) {
    if (url.isLocalFile()) startFile(url.toLocalFile());
}

void PlanSection::edit(const QString& path) {
    emit workoutPopoverClosing();
    emit editRequested(path);
}

void PlanSection::askDelete(const QString& path) {
    emit workoutPopoverClosing();
    // Path and question are set together; a question that is not empty marks a deletion as
    // pending.
    deletePath_ = path;
    deleteQuestion_ = PopoverTexts::deleteQuestion(PlanLibrary::fallbackName(path));
    emit deleteQuestionChanged();
}

void PlanSection::answerDelete(bool remove) {
    if (deleteQuestion_.isEmpty()) return;
    // Path and question are cleared before anything is removed, so a repeated answer stops at the
    // check above.
    const QString path = std::exchange(deletePath_, QString());
    deleteQuestion_.clear();
    emit deleteQuestionChanged();
    if (!remove) return;
    // The trash function returns a failure text, or no value on success.
    if (const std::optional<QString> failure = trash_(path)) {
        appError("plan", PopoverTexts::cannotDelete(cleanOutsideText(path), *failure));
        // The list is read again after a failure too, as the folder may no longer match it.
        reload();
        setAlert(*failure);  // the popover comes back once the alert is answered
        return;
    }
    appInfo("plan", PopoverTexts::deleted(cleanOutsideText(path)));
    reload();
    emit workoutPopoverReopening();
}

void PlanSection::dismissAlert() {
    if (alert_.isEmpty()) return;
    setAlert({});
    emit workoutPopoverReopening();
}

void PlanSection::commitFtp(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = true;
    // Empty text skips the conversion and stores 0, which counts as no FTP. Text such as "250 W"
    // fails to convert and leaves the stored value alone.
    const qint64 watts = trimmed.isEmpty() ? 0 : trimmed.toLongLong(&ok);
    if (ok) {
        settings_.set(PlanLibrary::ftpKey, watts);
    } else {
        emit ftpChanged();  // the field shows the stored value again
    }
}

void PlanSection::setError(const QString& error) {
    if (error == error_) return;
    error_ = error;
    emit errorChanged();
}

void PlanSection::setAlert(const QString& alert) {
    if (alert == alert_) return;
    alert_ = alert;
    emit alertChanged();
}
