// The creator's plan files: opening one into the draft, saving the draft into the workouts folder (with the
// replace question and the clean-up of a renamed plan) and deleting a plan to the Trash.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "PlanLibrary/PlanLibrary.hpp"
#include "Popovers/PopoverTexts.hpp"
#include "Support/AppLog.hpp"
#include "Support/FileOps.hpp"
#include "Support/OutsideText.hpp"
#include "WorkoutCreator/CreatorDialogs.hpp"
#include "WorkoutCreator/CreatorModel.hpp"
#include "WorkoutCreator/CreatorTexts.hpp"

namespace {

QString fileOf(const QString& path) { return QFileInfo(path).fileName(); }

// Both paths name one existing file (the same device and inode), whatever their texts: a case-only rename on
// a case-insensitive file system, or a folder reached through a link.
bool sameFile(const QString& a, const QString& b) {
    // stat follows links, so a path through a linked folder reaches the same device and inode. A
    // path that cannot be read gives false, so a missing file matches nothing.
    struct stat first {}, second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Covers the tab and Unicode's space separators, the no-break space among them; a line break is
// not trimmed.
bool isTrimmed(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// What the creator cannot write back: a plan holding it would be changed by a save.
std::optional<QString> unrepresentable(const plan::WorkoutPlan& plan, const QString& file) {
    // An empty result means the plan can be edited; otherwise it is the alert text for the first
    // obstacle found.
    if (plan.ftp_test()) return CreatorTexts::ftpTest(file);
    for (const plan::PlanStep& step : plan.steps()) {
        if (step.open) return CreatorTexts::byFeel(file);
    }
    return std::nullopt;
}

}  // namespace

QString CreatorModel::fileNameFor(const std::string& draftName) {
    QString name = QString::fromStdString(draftName);
    // Only the ends are trimmed, then the separators are replaced: "  Hill: 4/8 " gives "Hill-
    // 4-8.json", and a name of blanks alone gives "Workout.json".
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isTrimmed(name[begin])) ++begin;
    while (end > begin && isTrimmed(name[end - 1])) --end;
    name = name.mid(begin, end - begin);
    for (QChar& c : name) {
        if (c == u'/' || c == u':' || c == u'\\') c = u'-';
    }
    return (name.isEmpty() ? QStringLiteral("Workout") : name) + QStringLiteral(".json");
}

void CreatorModel::load(const QString& path) {
    const QString file = fileOf(path);
    // The file is read twice: here through the plan library, for a plan that can be refused, and
    // below as raw text for the draft. Each failure returns before setDraft, so the draft, its
    // file and the status stay as they were.
    plan::PlanResult loaded = PlanLibrary::load(path);
    if (!loaded.ok()) {
        dialogs_.alert(QString::fromStdString(loaded.error().message()));
        return;
    }
    const std::shared_ptr<plan::WorkoutPlan> plan = std::move(loaded).value();
    if (const std::optional<QString> refusal = unrepresentable(*plan, file)) {
        dialogs_.alert(*refusal);
        return;
    }
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        dialogs_.alert(CreatorTexts::cannotOpen(file, source.errorString()));
        return;
    }
    std::optional<DraftPlan> draft = DraftPlan::from(source.readAll().toStdString());
    if (!draft) {
        dialogs_.alert(CreatorTexts::cannotRead(file));
        return;
    }
    if (draft->name.empty()) draft->name = plan->name();
    setDraft(std::move(*draft));
    setFile(path);
    setStatus(CreatorTexts::opened(file));
}

void CreatorModel::open() {
    const std::weak_ptr<bool> alive = alive_;
    dialogs_.chooseFile(folderOf_(), [this, alive](const QString& path) {
        // The panel may answer after the creator is gone, so the weak pointer is tested before
        // load touches the model.
        if (!alive.expired() && !path.isEmpty()) load(path);
    });
}

void CreatorModel::save(std::function<void(bool)> done) {
    if (!done) done = [](bool) {};
    if (!valid()) {
        done(false);
        return;
    }
    const QString target = QDir(folderOf_()).filePath(fileNameFor(draft_.name));
    // Target and JSON are fixed here, so edits made while the replace question is open change
    // neither what is written nor where.
    const std::string json = json_;
    // Saving over the draft's own file asks nothing. With Tempo.json open from this folder, the
    // name Tempo writes at once, while the name Hills asks first if Hills.json exists.
    if ((fileURL_.isEmpty() || fileURL_ != target) && QFileInfo::exists(target)) {
        const std::weak_ptr<bool> alive = alive_;
        dialogs_.ask({CreatorTexts::replaceQuestion(fileOf(target)), CreatorTexts::replaceInformation(),
                      QStringLiteral("Replace"), false},
                     [this, alive, target, json, done](bool replace) {
                         // The callback is held by value, so the caller hears false even when the
                         // creator has gone; write uses the model and must come after the expiry
                         // test.
                         if (!replace || alive.expired()) return done(false);
                         write(target, json, done);
                     });
        return;
    }
    write(target, json, done);
}

void CreatorModel::write(const QString& target, const std::string& json, const std::function<void(bool)>& done) {
    std::optional<QString> failure = FileOps::makeFolder(QFileInfo(target).absolutePath());
    if (!failure) failure = FileOps::writeAtomically(target, QByteArray::fromStdString(json));
    if (failure) {
        // Drops an earlier "Saved to" line, which would otherwise stay in the footer after a
        // failed save.
        setStatus({});
        appError("creator", CreatorTexts::cannotSave(cleanOutsideText(target), *failure));
        dialogs_.alert(CreatorTexts::cannotSave(fileOf(target), *failure));
        return done(false);
    }
    // A plan of the library saved under a new name: the old file goes, now that the new one is on the disk,
    // unless it is the file just written.
    const QString old = fileURL_;
    // A plan opened from outside the workouts folder keeps its original. On a case-insensitive
    // disk tempo.json and Tempo.json are one file, and removing the old name would lose the plan
    // just saved. A failed removal is only logged; the save still counts as done.
    if (!old.isEmpty() && inWorkoutsFolder(old) && QFileInfo::exists(old) && !sameFile(old, target)) {
        if (const std::optional<QString> kept = FileOps::removeFile(old)) {
            appWarn("creator", CreatorTexts::cannotRemove(cleanOutsideText(old), *kept));
        } else {
            appInfo("creator", CreatorTexts::renamed(fileOf(old), fileOf(target)));
        }
    }
    // From here the target is the draft's own file, so the next save under this name skips the
    // question.
    setFile(target);
    setStatus(CreatorTexts::savedTo(fileOf(target)));
    appInfo("creator", CreatorTexts::saved(cleanOutsideText(target)));
    refreshLibrary();
    done(true);
}

bool CreatorModel::inWorkoutsFolder(const QString& path) const {
    // Only the direct parent counts, so a file in a subfolder does not qualify. Device and inode
    // catch a folder reached by another path.
    const QString parent = QFileInfo(path).absolutePath();
    return parent == QDir(folderOf_()).absolutePath() || sameFile(parent, folderOf_());
}

void CreatorModel::remove(const QString& path) {
    const std::weak_ptr<bool> alive = alive_;
    dialogs_.ask({PopoverTexts::deleteQuestion(PlanLibrary::fallbackName(path)), PopoverTexts::deleteInformative,
                  QStringLiteral("Delete"), true},
                 [this, alive, path](bool confirmed) {
                     if (!confirmed || alive.expired()) return;
                     if (const std::optional<QString> failure = trash_(path)) {
                         appError("creator", PopoverTexts::cannotDelete(cleanOutsideText(path), *failure));
                         refreshLibrary();
                         dialogs_.alert(PopoverTexts::cannotDelete(fileOf(path), *failure));
                         return;
                     }
                     appInfo("creator", PopoverTexts::deleted(cleanOutsideText(path)));
                     // The absolute forms are compared too, so a relative spelling still matches.
                     // The draft stays in the editor and only loses its file, so it can be saved
                     // again.
                     if (hasFile() && (fileURL_ == path || QFileInfo(fileURL_).absoluteFilePath() ==
                                                                QFileInfo(path).absoluteFilePath())) {
                         setFile({});
                         setStatus(PopoverTexts::deleted(fileOf(path)));
                     }
                     refreshLibrary();
                 });
}
