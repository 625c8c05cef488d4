/*
 * Holds the draft of a workout plan with the results of its last check and signals what changed.
 * Edits end in check(), which writes the draft as JSON, parses that text back and refills plan_,
 * json_ and problem_. A set plan_ is what makes the draft valid, and the summary, the profile,
 * saving and starting all depend on it. Starting runs as a chain: save, the start question, the
 * workout controls, then closing the window. Callbacks that may come late test a weak pointer to
 * alive_ before they use the model.
 */
#include "WorkoutCreator/CreatorModel.hpp"

#include <QChar>
#include <cmath>

#include "PlanLibrary/PlanLibrary.hpp"
#include "PlanText/PlanText.hpp"
#include "Popovers/PopoverSeams.hpp"
#include "Support/FileOps.hpp"
#include "Support/SiteAddresses.hpp"
#include "Workout/StartConfirmation.hpp"
#include "WorkoutCreator/CreatorDialogs.hpp"
#include "WorkoutCreator/CreatorTexts.hpp"
#include "util/rounding.hpp"

// Empty functions are replaced by the real folder, Trash and browser calls; only close_ may stay
// empty, and close() tests for that. The folder is kept as a function, so it is asked for again at
// each use.
CreatorModel::CreatorModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      controls_(dependencies.controls),
      confirmation_(dependencies.confirmation),
      dialogs_(dependencies.dialogs),
      folderOf_(dependencies.folder ? std::move(dependencies.folder) : [] { return PlanLibrary::directory(); }),
      trash_(dependencies.trash ? std::move(dependencies.trash) : Trash(&FileOps::moveToTrash)),
      close_(std::move(dependencies.close)),
      openUrl_(dependencies.openUrl ? std::move(dependencies.openUrl)
                                    : OpenUrl([](const QUrl& url, Opened done) { openWithDesktop(url, std::move(done)); })) {
    check();
    library_ = PlanLibrary::list(folderOf_(), false);
    // Whether a workout is running is half of canSaveAndStart, so a change in the controls has to
    // be passed on as this model's own signal.
    connect(&controls_, &WorkoutControls::changed, this, &CreatorModel::canSaveAndStartChanged);
}

CreatorModel::~CreatorModel() { *alive_ = false; }

void CreatorModel::setDraft(DraftPlan draft) {
    draft_ = std::move(draft);
    check();
}

void CreatorModel::check() {
    const bool wasValid = valid();
    // The old results go first, so a failure in either step below leaves no plan or JSON from an
    // earlier draft. wasValid must be read before this.
    plan_.reset();
    json_.clear();
    problem_.clear();
    DraftPlan::PlanResult written = draft_.json();
    if (!written.ok()) {
        problem_ = QString::fromStdString(written.error().message());
    } else {
        // Read without a log line: the draft is checked on every keystroke.
        plan::PlanResult read = plan::WorkoutPlan::parse(written.value(), std::nullopt);
        if (read.ok()) {
            // Stored only once the core has accepted the text, so a valid draft has in json_
            // exactly what plan_ was parsed from.
            json_ = std::move(written).value();
            plan_ = std::move(read).value();
        } else {
            problem_ = QString::fromStdString(read.error().message());
        }
    }
    rows_.update(draft_);
    emit draftChanged();
    emit messageChanged();
    if (wasValid != valid()) emit canSaveAndStartChanged();
}

QUrl CreatorModel::guide() { return QUrl(SiteAddresses::site() + QStringLiteral("/workouts/")); }

void CreatorModel::openGuide() {
    const QUrl page = guide();
    openUrl_(page, [this, alive = std::weak_ptr<bool>(alive_), page](bool opened) {
        if (!opened && !alive.expired()) dialogs_.alert(couldNotOpen(page));
    });
}

PlanProfile CreatorModel::profile() const {
    return PlanProfile{.steps = plan_ ? plan_->steps() : std::vector<plan::PlanStep>{}, .sport = draft_.sport};
}

void CreatorModel::edit(const std::function<void(DraftPlan&)>& change) {
    change(draft_);
    check();
}

void CreatorModel::setName(const QString& name) {
    // An unchanged name stops here, so a field that writes back the text it was given causes no
    // new check or draftChanged.
    if (name.toStdString() == draft_.name) return;
    draft_.name = name.toStdString();
    check();
}

QString CreatorModel::summary() const {
    if (!plan_) return {};
    const std::vector<plan::PlanStep> steps = plan_->steps();
    bool estimated = false;
    for (const plan::PlanStep& step : steps) estimated = estimated || step.distance_meters.has_value();
    // Part seconds are cut, not rounded: 1799.6 counts as 1799.
    const auto seconds = rounding::to_int<std::int64_t>(std::trunc(plan_->total_duration()));
    return (estimated ? CreatorTexts::estimatePrefix() : QString()) +
           QString::fromStdString(plan_text::formatDuration(seconds)) + CreatorTexts::summarySeparator() +
           QString::number(steps.size()) + CreatorTexts::stepsSuffix();
}

QString CreatorModel::message() const {
    // A failed check hides the status without clearing it, so the status shows again once the
    // draft is valid.
    if (!plan_) return CreatorTexts::errorPrefix() + problem_.toUpper();
    return status_.isEmpty() ? CreatorTexts::ready() : status_.toUpper();
}

bool CreatorModel::canSaveAndStart() const { return valid() && !controls_.workoutActive(); }

void CreatorModel::switchSport(bool bike) {
    DraftPlan copy = draft_;
    copy.switchSport(bike ? plan::PlanSport::Bike : plan::PlanSport::Run);
    setDraft(std::move(copy));
}

void CreatorModel::toggleHideClock() {
    draft_.hideClock = !draft_.hideClock;
    check();
}

void CreatorModel::reset() {
    setDraft(DraftPlan{});
    setFile({});
    setStatus({});
}

void CreatorModel::setStatus(const QString& status) {
    if (status == status_) return;
    status_ = status;
    emit messageChanged();
}

void CreatorModel::setFile(const QString& path) {
    if (path == fileURL_) return;
    fileURL_ = path;
    emit fileChanged();
}

void CreatorModel::refreshLibrary() {
    library_ = PlanLibrary::list(folderOf_(), false);
    emit libraryChanged();
}

void CreatorModel::saveAndStart() {
    if (!canSaveAndStart()) return;
    // Keeps the plan that matches the JSON being saved, even if the draft is edited before the
    // questions are answered.
    const std::shared_ptr<plan::WorkoutPlan> plan = plan_;
    const std::weak_ptr<bool> alive = alive_;
    save([this, plan, alive](bool written) {
        if (!written || alive.expired()) return;
        // The start question may be answered after the creator is gone. The controls are therefore
        // captured on their own, and the workout starts either way; only close() needs the model.
        WorkoutControls& controls = controls_;
        // The creator closes once the workout starts; a declined start question leaves it open.
        confirmation_.request([this, &controls, plan, alive] {
            controls.startWorkout(plan);
            if (!alive.expired()) close();
        });
    });
}

void CreatorModel::close() {
    if (close_) close_();
}
